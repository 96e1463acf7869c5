// The exact time integrals of the SIR of flat baffled surfaces in the plane z = 0, and the exact
// means of the SIR over sampling intervals.
//
// Units: lengths mm, times us, sound speed c in mm/us (CP / 1000), normal velocity 1 m/s. A cell
// of area dA at distance r adds dA / (2 pi r) / DT * 1000 to the sample of its arrival time, so
// the SIR's integral over time up to t is
//   K(t) = (1000 / (2 pi)) * integral over {points of S within distance c t} of dA / R   (m/s us)
// and the mean of the SIR over [t1, t2] is (K(t2) - K(t1)) / (t2 - t1).
//
// In polar coordinates (rho, theta) about the point's projection (x, y, 0), with k = |z| and
// R^2 = rho^2 + k^2, the radial integral of rho drho / R up to rho_max is sqrt(rho_max^2 + k^2) - k,
// so with L = c t
//   K = (1000 / (2 pi)) * integral over theta of (min(R_B(theta), L) - k),
// R_B the distance to the boundary point of S in direction theta (signed over the entry and exit
// of the ray for a projection outside S). The difference over [L1, L2] has the integrand
// clamp(R_B, L1, L2) - L1 (each limit at least k), which the functions below integrate directly,
// so no large K is ever subtracted from another.
//
// Every function takes the distances L = c t (mm); K(L) is the difference from L1 = 0.
#pragma once

#include <cstdint>

#include "exact_rect.h"
#include "isa.h"

namespace vemba {

// The rectangle |X| <= a/2, |Y| <= b/2 seen from (x, y, z): K(L2) - K(L1) in closed form, with
// what every interval of a column shares (the corners and their constants) formed once.
class RectSir {
 public:
  RectSir(double a, double b, double x, double y, double z);
  double dK(double L1, double L2) const;
  // Samples 0 .. n - 1 of a column, sample j over the path lengths B[j] .. B[j + 1] (B holds
  // n + 1): h[j] += dK(B[j], B[j + 1]) * scale, nondecreasing finite lengths in runs that share
  // what their boundaries have in common (so within rounding of those calls), four consecutive
  // samples at a time where the processor has AVX2, with the scalar code's bits; any other
  // lengths by those calls.
  void column(const double* B, std::int32_t n, double scale, double* h,
              Isa isa = best_isa()) const;

 private:
  RectCorners r_;
};

// The same for one interval.
double rect_dK(double a, double b, double x, double y, double z, double L1, double L2);
inline double rect_K(double a, double b, double x, double y, double z, double ct) {
  return rect_dK(a, b, x, y, z, 0, ct);
}

// The line source of length a along x (|X| <= a/2, Y = 0) as a strip of width dy: dy times the
// line integral (1000 / (2 pi)) * integral of dX / R over the part within distance L.
// A point on the line itself (y = z = 0) with the line reaching it gives +infinity.
double line_dK(double a, double dy, double x, double y, double z, double L1, double L2);
inline double line_K(double a, double dy, double x, double y, double z, double ct) {
  return line_dK(a, dy, x, y, z, 0, ct);
}

// The disc of radius R centred at the origin: the angular integral by adaptive Gauss-Legendre
// (20 nodes) on the pieces between its breakpoints (where the spheres meet the rim, and pi/2), to
// 1e-14 of the integral of the integrand's magnitude.
double disc_dK(double R, double x, double y, double z, double L1, double L2);
inline double disc_K(double R, double x, double y, double z, double ct) {
  return disc_dK(R, x, y, z, 0, ct);
}

// The mean of the SIR over [t1, t2] (us) from a difference dK(L1, L2) as above, c = cp / 1000
// mm/us (cp in m/s); t1 < t2.
template <class DK>
double interval_mean(const DK& dK, double cp, double t1, double t2) {
  const double c = cp / 1000;
  return dK(c * t1, c * t2) / (t2 - t1);
}

}  // namespace vemba
