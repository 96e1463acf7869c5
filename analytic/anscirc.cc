// anscirc: the closed-form SIR of a baffled circular piston, each sample the mean over its
// interval: the plateau integrated exactly, the arccosine part by the trapezoid rule on n
// sub-intervals.
#include <cmath>
#include <cstddef>

#include "circ_closed.h"

namespace vemba {
namespace {

// The arccosine term with its argument clamped: pi below -1, 0 above 1 or when not a number.
double phic(const CircPoint& p, double cp, double t) {
  const double x = circ_phi_argument(p, cp, t);
  if (x >= -1 && x <= 1) return std::acos(x);
  return x < -1 ? p.pi : 0;
}

// The trapezoid rule on [a, b] with n sub-intervals; the host's Ctrl-C is looked at every 2^20.
double trapezoids(const CircPoint& p, double cp, double a, double b, std::int32_t n) {
  const double w = (b - a) / n;
  double g = a, T = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    T = T + (phic(p, cp, g) + phic(p, cp, g + w)) * 0.5 * w;
    g = g + w;
    if ((k & 0xFFFFF) == 0xFFFFF && host_interrupt_pending()) break;
  }
  return T;
}

}  // namespace

void anscirc_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const CircCall c = read_circ_call(nlhs, nrhs, prhs, true);
  const OutputMatrix out(&plhs[0], c.nt, c.no);
  const std::size_t np = static_cast<std::size_t>(c.no);
  const double vcp = c.v * c.cp;
  for (std::int32_t i = 0; i < c.no; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const CircPoint p = circ_point(c.points[k], c.points[np + k], c.points[2 * np + k], c.R);
    const double Z = p.Z, r1 = p.r1, r2 = p.r2, cp = c.cp;
    double* h = out.column(i);
    for (std::int32_t j = 0; j < c.nt; ++j) {
      const double tj = (j * c.dt + c.delay[i]) / 1000000;
      const double dts = c.dt / 1000000, half = dts * 0.5;
      double t_lo = tj + (0 - half);
      if (t_lo < 0) t_lo = 0;
      const double t_hi = (dts + tj) + (0 - half);
      const double D = t_lo * cp, G = t_hi * cp;
      double plateau = 0, a = 0, b = 0;
      bool arc = false;
      const auto edges = [&](double from, double to) {
        arc = true;
        a = from;
        b = to;
      };
      if (p.inside) {
        if (Z > D && Z > G) {
        } else if (Z > D && G >= Z && r1 > G) {
          plateau = (t_hi - Z / cp) * vcp;
        } else if (Z > D && G >= r1 && r2 > G) {
          plateau = ((r1 - Z) * vcp) / cp;
          edges(r1 / cp, t_hi);
        } else if (Z > D && G >= r2) {
          plateau = ((r1 - Z) * vcp) / cp;
          edges(r1 / cp, r2 / cp);
        } else if (D >= Z && r1 > G) {
          plateau = (t_hi - t_lo) * vcp;
        } else if (D >= Z && r1 > D && G >= r1 && r2 > G) {
          plateau = (r1 / cp - t_lo) * vcp;
          edges(r1 / cp, t_hi);
        } else if (D >= Z && r1 > D && G >= r2) {
          plateau = (r1 / cp - t_lo) * vcp;
          edges(r1 / cp, r2 / cp);
        } else if (D >= r1 && r2 > G) {
          edges(t_lo, t_hi);
        } else if (D >= r1 && r2 > D && G >= r2) {
          edges(t_lo, r2 / cp);
        }
      } else {
        if (r1 > G) {
        } else if (r1 > D && G >= r1 && r2 > G) {
          edges(r1 / cp, t_hi);
        } else if (r1 > D && G >= r2) {
          edges(r1 / cp, r2 / cp);
        } else if (D >= r1 && r2 > G) {
          edges(t_lo, t_hi);
        } else if (D >= r1 && r2 > D && G >= r2) {
          edges(t_lo, r2 / cp);
        }
      }
      double sum = plateau;
      if (arc && r2 > r1) sum = sum + trapezoids(p, cp, a, b, c.n) * (vcp / p.pi);
      h[j] = sum / dts;
      raise_host_interrupt();
    }
  }
}

}  // namespace vemba
