// vemba_att: the attenuation impulse response of the path from the origin to every point.
#include <cmath>
#include <cstddef>

#include "atten.h"
#include "frame.h"

namespace vemba {

void vemba_att_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 4, 4, 1, "vemba_att requires 4 input arguments!",
              "vemba_att requires one output argument!");
  const std::int32_t no =
      check_points(prhs[0], 1, "Argument 1 must be a (number of observation points) x 3 matrix!");
  const double* points = mxGetPr(prhs[0]);
  const double* sampling = check_vector(prhs[1], 2, 2, "Argument 2 must be a vector of length 2!");
  const double dt = sampling[0];
  check_sampling_period(dt, 2);
  const std::int32_t nt = read_sample_count(sampling[1], 2);
  const Delay delay = check_delay(prhs[2], 3, no,
                                  "Argument 3 must be a scalar or a vector with a length equal to "
                                  "the number of observation points!");
  const double* medium = check_vector(prhs[3], 4, 2, "Argument 4 must be a vector of length 2!");
  const double cp = medium[0], alpha = medium[1];
  check_attenuation(alpha, 4);

  // A sample count below 1 gives columns of no samples: there is nothing to hold a pulse. Without
  // points nothing is made.
  const OutputMatrix h(&plhs[0], nt, no);
  if (nt < 1 || no == 0) return;
  AttPulse pulse(nt);
  const std::size_t n = static_cast<std::size_t>(no);
  for (std::int32_t i = 0; i < no; ++i) {
    const std::size_t j = static_cast<std::size_t>(i);
    const double x = points[j], y = points[n + j], z = points[2 * n + j];
    const double r = std::sqrt(y * y + x * x + z * z);
    // One sample after the truncated arrival (not rounded); the pulse wraps around the column,
    // so any index is taken (one that is not a number, or beyond the 32-bit range, saturates).
    const std::int32_t it = to_int32((r * 1000 / cp - delay[i]) / dt + 1);
    pulse.add(alpha, r, it, dt, h.column(i), 1.0);
    // A long call ends at the host's Ctrl-C, its partial result discarded.
    raise_host_interrupt();
  }
}

}  // namespace vemba
