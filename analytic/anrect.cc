// anrect: the closed-form SIR of a baffled rectangular piston, sample by sample.
//
// The piston (a along x, b along y, centred at the origin in z = 0) is the signed sum of four
// rectangles with a corner at the point's projection (X, Y) = (|x|, |y|). A corner rectangle of
// sides l and m contributes, at the time t (s),
//   cp / 4                                  for t0 <= t <= tc,
//   - acos(l / (w cp)) cp / (2 pi)          for tl <= t <= tc,
//   - acos(m / (w cp)) cp / (2 pi)          for tm <= t <= tc,
// with w = sqrt(t^2 - t0^2), t0 = z / cp, tl = sqrt(l^2 + z^2) / cp, tm = sqrt(m^2 + z^2) / cp and
// tc = sqrt(m^2 + z^2 + l^2) / cp (lengths in m); sample j is taken at t = (j dt + delay) / 10^6.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame.h"
#include "isa.h"
#include "rect_closed.h"

namespace vemba {
namespace {

// The lanes of the scalar loop: one double.
struct ScalarLanes {
  using V = double;
  static double set(double x) { return x; }
  static double abs(double x) { return std::fabs(x); }
  static double sqrt(double x) { return std::sqrt(x); }
  static bool less(double a, double b) { return a < b; }
  static bool less_equal(double a, double b) { return a <= b; }
  static bool equal(double a, double b) { return a == b; }
  static bool both(bool a, bool b) { return a && b; }
  static bool any(bool m) { return m; }
  static double pick(bool m, double yes, double no) { return m ? yes : no; }
  static double head(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits &= 0xFFFFFFFF00000000u;
    std::memcpy(&x, &bits, sizeof bits);
    return x;
  }
};

struct Corner {
  double l, m, u;
};

// Adds the four corners into the point's column h (nt samples, zero). Before t0 and after its
// own tc a corner adds u v 0, which leaves a sample at +0 (a sample is never -0): each corner is
// evaluated only between those arrivals, with a sample's margin either way. Where they are not
// finite numbers (cp or dt not ordinary), dt is not positive, or v is not finite (then u v 0 is
// not 0), every sample is.
void corners(const Corner* c, double Z, double v, double cp, double dt, double delay,
             std::int32_t nt, double* h) {
  const double pi = std::atan(1.0) * 4;
  const bool vector = best_isa() == Isa::Avx2;
  for (int k = 0; k < 4; ++k) {
    const double l = c[k].l, m = c[k].m;
    CornerSpan span;
    span.l = l;
    span.m = m;
    span.t0 = Z / cp;
    span.tl = std::sqrt(l * l + Z * Z) / cp;
    span.tm = std::sqrt(m * m + Z * Z) / cp;
    span.tc = std::sqrt(m * m + Z * Z + l * l) / cp;
    span.uv = c[k].u * v;
    span.cp = cp;
    span.dt = dt;
    span.delay = delay;
    span.two_pi = pi * 2;
    std::int32_t from = 0, to = nt;
    const double lo = (span.t0 * 1000000 - delay) / dt, hi = (span.tc * 1000000 - delay) / dt;
    if (std::isfinite(v) && dt > 0 && std::isfinite(lo) && std::isfinite(hi) && lo <= hi) {
      from = static_cast<std::int32_t>(std::clamp(std::floor(lo) - 2, 0.0, double(nt)));
      to = static_cast<std::int32_t>(std::clamp(std::ceil(hi) + 3, 0.0, double(nt)));
    }
#ifdef VEMBA_X86
    if (vector) {
      corner_avx2(span, from, to, h);
      continue;
    }
#endif
    corner_scalar(span, from, to, h);
  }
}

// The point's column h (nt samples, zero as the output matrix is made).
void anrect_point(double x, double y, double z, double a, double b, double dt, std::int32_t nt,
                  double delay, double v, double cp, double* h) {
  if (nt <= 0) return;
  const double X = std::fabs(x) / 1000, Y = std::fabs(y) / 1000, Z = z / 1000;
  const double A = (a / 1000) * 0.5, B = (b / 1000) * 0.5;
  const bool in_x = A >= X, in_y = B >= Y;
  Corner c[4];
  if (in_x && in_y) {
    c[0] = {A - X, B - Y, 1};
    c[1] = {A + X, B - Y, 1};
    c[2] = {A + X, B + Y, 1};
    c[3] = {A - X, B + Y, 1};
  } else if (in_x) {
    c[0] = {A - X, Y - B, -1};
    c[1] = {A + X, Y - B, -1};
    c[2] = {A + X, B + Y, 1};
    c[3] = {A - X, B + Y, 1};
  } else if (in_y) {
    c[0] = {X - A, B - Y, -1};
    c[1] = {A + X, B - Y, 1};
    c[2] = {A + X, B + Y, 1};
    c[3] = {X - A, B + Y, -1};
  } else {
    c[0] = {X - A, Y - B, 1};
    c[1] = {A + X, Y - B, -1};
    c[2] = {A + X, B + Y, 1};
    c[3] = {X - A, B + Y, -1};
  }
  for (Corner& k : c) {
    k.l = std::fabs(k.l);
    k.m = std::fabs(k.m);
  }
  corners(c, Z, v, cp, dt, delay, nt, h);
}

}  // namespace

double closed_acos(double x) { return acos_lanes<ScalarLanes>(x); }

void corner_scalar(const CornerSpan& c, std::int32_t from, std::int32_t to, double* h) {
  for (std::int32_t j = from; j < to; ++j) h[j] = corner_lanes<ScalarLanes>(c, j, h[j]);
}

void anrect_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 5, 5, 1, "anrect requires 5 input arguments!",
              "Too many output arguments for anrect!");
  const std::int32_t no =
      check_points(prhs[0], 1, "Argument 1 must be a (number of observation points) x 3 matrix!");
  const double* p = mxGetPr(prhs[0]);
  const double* ab = check_vector(prhs[1], 2, 2, "Argument 2 must be a two element vector!");
  const double* s = check_vector(prhs[2], 3, 2, "Argument 3 must be a vector of length 2!");
  const double dt = s[0];
  const std::int32_t nt = read_sample_count(s[1], 3);
  const Delay delay = check_delay(prhs[3], 4, no,
                                  "Argument 4 must be a scalar or a vector with a length equal to "
                                  "the number of observation points!");
  const double* m = check_vector(prhs[4], 5, 2, "Argument 5 must be a vector of length 2!");
  const OutputMatrix h(&plhs[0], nt, no);
  const std::size_t n = static_cast<std::size_t>(no);
  for (std::int32_t i = 0; i < no; ++i) {
    const std::size_t j = static_cast<std::size_t>(i);
    anrect_point(p[j], p[n + j], p[2 * n + j], ab[0], ab[1], dt, nt, delay[i], m[0], m[1],
                 h.column(i));
    // A long call ends at the host's Ctrl-C, its partial result discarded.
    raise_host_interrupt();
  }
}

}  // namespace vemba
