/*
 * Turns the host's arguments into a CircCall, and each point into the lengths that ancirc and
 * anscirc compare with t cp to choose between zero, plateau and arccosine. Both read the call
 * once, then make one CircPoint per observation point and reuse it for all its samples.
 */
#include "circ_closed.h"

#include <cmath>
#include <string>

namespace vemba {

CircPoint circ_point(double x, double y, double z, double R) {
  CircPoint p;
  p.r = std::sqrt((y / 1000) * (y / 1000) + (x / 1000) * (x / 1000));
  p.R = R / 1000;
  p.Z = z / 1000;
  p.r1 = std::sqrt((p.R - p.r) * (p.R - p.r) + p.Z * p.Z);
  p.r2 = std::sqrt((p.r + p.R) * (p.r + p.R) + p.Z * p.Z);
  // Strict, so a point right above the rim (r = R, where r1 equals Z) counts as outside and gets
  // no plateau.
  p.inside = p.R > p.r;
  p.pi = std::atan(1.0) * 4;
  return p;
}

// The law of cosines in the piston's plane, sqrt(q) being the radius the wave has reached there: r
// = 3, R = 5, q = 16 gives 0 / 24 = 0, an arccosine of pi / 2. The result is not clamped, and q =
// 0 or r = 0 divides by zero, so callers handle rounding and the rim; on the axis r1 = r2 leaves
// no arccosine interval.
double circ_phi_argument(const CircPoint& p, double cp, double t) {
  const double q = ((t * cp) * cp) * t - p.Z * p.Z;
  return (p.r * p.r + q - p.R * p.R) / (std::sqrt(q) * (p.r * 2));
}

CircCall read_circ_call(int nlhs, int nrhs, const mxArray* const prhs[], bool averaged) {
  if (averaged)
    check_count(nrhs, nlhs, 6, 6, 1, "anscirc requires 6 input arguments!",
                "Too many output arguments for anscirc!");
  else
    check_count(nrhs, nlhs, 5, 5, 1, "ancirc requires 5 input arguments!",
                "Too many output arguments for ancirc!");
  CircCall c;
  c.no =
      check_points(prhs[0], 1, "Argument 1 must be a (number of observation points) x 3 matrix!");
  // Points into the host's array, stored by columns: all x, then all y, then all z.
  c.points = mxGetPr(prhs[0]);
  c.R = check_scalar(prhs[1], 2, "Argument 2 must be a scalar!");
  const double* s = check_vector(prhs[2], 3, 2, "Argument 3 must be a vector of length 2!");
  c.dt = s[0];
  // anscirc divides by DT (the mean over a sampling interval).
  if (averaged) check_sampling_period(c.dt, 3);
  c.nt = read_sample_count(s[1], 3);
  c.delay = check_delay(prhs[3], 4, c.no,
                        "Argument 4 must be a scalar or a vector with a length equal to the number "
                        "of observation points!");
  const double* m = check_vector(prhs[4], 5, 2, "Argument 5 must be a vector of length 2!");
  c.v = m[0];
  c.cp = m[1];
  if (averaged) {
    const double n = check_scalar(prhs[5], 6, "Argument 6 must be a scalar!");
    // Every sample runs n trapezoids: an infinite count would never end.
    if (std::isinf(n)) host_error("Argument 6 must be a finite number of intervals!");
    c.n = to_int32(n);
    // The trapezoid width is (b - a) / n, so n must not be 0; a count of 1 is accepted.
    if (c.n < 1) host_error("Number of intervals (argument 6) must be larger than one !");
  }
  return c;
}

}  // namespace vemba
