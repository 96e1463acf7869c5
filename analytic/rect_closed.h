// The samples of one corner rectangle of anrect's closed form, written once for any lane type:
// plain doubles in the scalar loop, vectors of doubles in the vector loop. Both evaluate the
// same operations in the same order, so that every lane gets the bits of the scalar code; the
// arccosine is this file's own (below) for that reason, within one unit in the last place of the
// correctly rounded value.
//
// This header holds data and templates only: the vector loop is compiled for its instruction set
// alone, and nothing it instantiates may be shared with code compiled for any processor.
#pragma once

#include <cstdint>

namespace vemba {

// One corner rectangle of sides l and m (m) at the height Z, with its arrival times (s) and the
// sampling of the point's column.
struct CornerSpan {
  double l, m;
  double t0, tl, tm, tc;
  double uv;  // the corner's sign times v
  double cp, dt, delay, two_pi;
};

// arccos(x) in the way of the classic rational approximation of arcsine: for |x| < 1/2,
// pi/2 - (x + x r(x^2)); beyond, through z = (1 - |x|) / 2 and s = sqrt(z), pi - 2 (s + s r(z))
// for x < 0, and 2 (s + s r(z)) for x > 0 with s split into a head of 21 bits and a corrected
// tail, so that no bits are lost next to x = 1. Every branch is formed in every lane and the
// lane's own is picked, so that the vector form is the scalar one. Gives NaN for |x| > 1 and NaN.
// L has set, abs, sqrt, less, equal, pick and head (s with its low 32 bits cleared).
template <class L>
inline typename L::V acos_lanes(typename L::V x) {
  using V = typename L::V;
  const V one = L::set(1.0), half = L::set(0.5);
  const V ax = L::abs(x);
  const auto small = L::less(ax, half);
  const V z = L::pick(small, x * x, (one - ax) * half);
  const V p =
      z * (L::set(1.66666666666666657415e-01) +
           z * (L::set(-3.25565818622400915405e-01) +
                z * (L::set(2.01212532134862925881e-01) +
                     z * (L::set(-4.00555345006794114027e-02) +
                          z * (L::set(7.91534994289814532176e-04) +
                               z * L::set(3.47933107596021167570e-05))))));
  const V q = one + z * (L::set(-2.40339491173441421878e+00) +
                         z * (L::set(2.02094576023350569471e+00) +
                              z * (L::set(-6.88283971605453293030e-01) +
                                   z * L::set(7.70381505559019352791e-02))));
  const V r = p / q;
  const V pio2_hi = L::set(1.57079632679489655800e+00), pio2_lo = L::set(6.12323399573676603587e-17);
  const V near_zero = pio2_hi - (x - (pio2_lo - x * r));
  const V s = L::sqrt(z);
  const V negative = L::set(3.14159265358979311600e+00) - L::set(2.0) * (s + (r * s - pio2_lo));
  const V head = L::head(s);
  const V tail = (z - head * head) / (s + head);
  const V positive = L::set(2.0) * (head + (r * s + tail));
  const V far = L::pick(L::less(x, L::set(0.0)), negative, positive);
  // At x = 1 the tail is 0 / 0.
  return L::pick(small, near_zero, L::pick(L::equal(x, one), L::set(0.0), far));
}

// Samples j .. j + lanes - 1 of the corner, added into h: u v s with
//   s = cp / 4 on t0 <= t <= tc, less acos(min(1, l / (w cp))) cp / (2 pi) on tl <= t <= tc and
//   the same with m on tm <= t <= tc, w = sqrt(t^2 - t0^2), t = (j dt + delay) / 10^6.
// A side of 0 (the point above an edge or a corner) gives the ratio 0 at every t, also at t0
// itself, where w is 0 too (the ratio's limit, not 0 / 0). The arccosines are formed only for
// blocks where some lane needs them.
template <class L>
inline typename L::V corner_lanes(const CornerSpan& c, typename L::V j, typename L::V h) {
  using V = typename L::V;
  const V t = (j * L::set(c.dt) + L::set(c.delay)) / L::set(1000000.0);
  const V tc = L::set(c.tc);
  const auto before_end = L::less_equal(t, tc);
  V s = L::pick(L::both(L::less_equal(L::set(c.t0), t), before_end), L::set(c.cp * 0.25),
                L::set(0.0));
  const V w = L::sqrt(t * t - L::set(c.t0 * c.t0));
  const V cp = L::set(c.cp), two_pi = L::set(c.two_pi), one = L::set(1.0);
  const auto in_l = L::both(L::less_equal(L::set(c.tl), t), before_end);
  if (L::any(in_l)) {
    V q = c.l == 0 ? L::set(0.0) : L::set(c.l) / (w * cp);
    q = L::pick(L::less(one, q), one, q);
    s = L::pick(in_l, s - acos_lanes<L>(q) * cp / two_pi, s);
  }
  const auto in_m = L::both(L::less_equal(L::set(c.tm), t), before_end);
  if (L::any(in_m)) {
    V q = c.m == 0 ? L::set(0.0) : L::set(c.m) / (w * cp);
    q = L::pick(L::less(one, q), one, q);
    s = L::pick(in_m, s - acos_lanes<L>(q) * cp / two_pi, s);
  }
  return h + L::set(c.uv) * s;
}

// The scalar arccosine of acos_lanes.
double closed_acos(double x);

// Samples from .. to - 1 of the corner added into h, one at a time.
void corner_scalar(const CornerSpan& c, std::int32_t from, std::int32_t to, double* h);

// The same four samples at a time (defined only where the processor family has it; callers check
// the processor first).
void corner_avx2(const CornerSpan& c, std::int32_t from, std::int32_t to, double* h);

}  // namespace vemba
