// ancirc: the closed-form SIR of a baffled circular piston at the sample instants.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "circ_closed.h"

namespace vemba {

void ancirc_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const CircCall c = read_circ_call(nlhs, nrhs, prhs, false);
  const OutputMatrix out(&plhs[0], c.nt, c.no);
  const std::size_t n = static_cast<std::size_t>(c.no);
  for (std::int32_t i = 0; i < c.no; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const CircPoint p = circ_point(c.points[k], c.points[n + k], c.points[2 * n + k], c.R);
    double* h = out.column(i);
    for (std::int32_t j = 0; j < c.nt; ++j) {
      const double t = (j * c.dt + c.delay[i]) / 1000000;
      const double ct = t * c.cp;
      const auto edges = [&] {
        // Above the rim (r = R) the first edge arrives at Z / cp, where q is 0 (or a rounding
        // below it) and the argument 0 / 0: its limit there is 0. Rounding next to r1 / cp and
        // r2 / cp can put the argument a hair outside [-1, 1].
        const bool first_arrival_over_rim =
            p.r == p.R && !(((t * c.cp) * c.cp) * t - p.Z * p.Z > 0);
        const double x = first_arrival_over_rim
                             ? 0.0
                             : std::clamp(circ_phi_argument(p, c.cp, t), -1.0, 1.0);
        return std::acos(x) * (c.v * c.cp / p.pi);
      };
      double s = 0;
      if (p.inside) {
        if (ct >= p.Z && p.r1 > ct)
          s = c.v * c.cp;
        else if (ct >= p.r1 && p.r2 > ct)
          s = edges();
      } else if (ct >= p.r1 && p.r2 > ct) {
        s = edges();
      }
      h[j] = s;
    }
    // A long call ends at the host's Ctrl-C, its partial result discarded.
    raise_host_interrupt();
  }
}

}  // namespace vemba
