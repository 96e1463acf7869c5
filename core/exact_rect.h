// The exact rectangle's samples (exact_sir.h's RectSir), written once for any lane type: plain
// doubles in the scalar loop, vectors of four doubles, four consecutive samples, in the vector
// loop. Both evaluate the same operations in the same order, so that every lane gets the bits of
// the scalar code; the arctangent and inverse hyperbolic sine are this file's own for that reason
// (within 2 units in the last place of the correctly rounded values; every constant below comes
// from scripts/fit_exact_math.py, which derives them).
//
// This header holds data and templates only: the vector loop is compiled for its instruction set
// alone, and nothing it instantiates may be shared with code compiled for any processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vemba {

// A side of a corner rectangle [0, u] x [0, v] (see exact_sir.cc): the part of it bounded by the
// edge X = u, at distance a = sqrt(u^2 + k^2), its corner at Rc = sqrt(a^2 + v^2), seen over
// theta_c = atan(v / u), with uu = u^2 and kua2 = k u a^2 (k = |z|). A side whose edge line an
// earlier side shares (twin >= 0: the same u, so the same a) takes that side's strip wherever both
// clamp the limits alike: for upper limits below shared, the nearer of the two corners.
struct RectSide {
  double u, v, a, Rc, theta_c;
  double uu, kua2;
  double shared;
  int twin;   // the twin's index, 2 * corner + side, or -1
  bool keep;  // whether a later side takes this one's strips
};

struct RectCorner {
  double sign;
  int same;  // an earlier corner of the same size, or -1
  RectSide side[2];
};

// The rectangle seen from a point at height k: n corner rectangles.
struct RectCorners {
  double k;
  int n;
  RectCorner corner[4];
};

// The samples that one call of rect_chunk takes: a run.
constexpr int kRectChunk = 128;

// ---- Arctangent and inverse hyperbolic sine ----
//
// atan(x) = x + x s P(s), s = x^2, for |x| <= tan(pi/8) / 2 (P minimax). Beyond, t = |x| is
// reduced by atan(t) = atan(c) + atan((t - c) / (1 + t c)) with c = tan(pi/8), 1, tan(3 pi/8)
// (as doubles) on the intervals split at tan(3 pi/16) and tan(5 pi/16), and by
// atan(t) = pi/2 - atan(1 / t) past 2 tan(3 pi/8): each reduced argument lies within
// tan(pi/8) / 2 again, t - c is exact (t within [c/2, 2c]) and atan(c) is split into a double and
// the rounded remainder.
constexpr double kAtanP[8] = {-0x1.5555555555555p-2, 0x1.999999999930fp-3,  -0x1.24924923c925dp-3,
                              0x1.c71c70a055959p-4,  -0x1.745cad09d0d65p-4, 0x1.3afed76614140p-4,
                              -0x1.0ec927d966d35p-4, 0x1.9e5632a8b714cp-5};
// Near 0, |x| <= 1/32, four coefficients suffice (P4, minimax on that range).
constexpr double kAtanP4[4] = {-0x1.555555555554ap-2, 0x1.99999998dfc39p-3, -0x1.24923a9eed79fp-3,
                               0x1.c6627bc95f54ap-4};
constexpr double kTan1 = 0x1.a827999fcef32p-2, kTan3 = 0x1.3504f333f9de6p+1;
constexpr double kAtanB1 = kTan1 / 2, kAtanB2 = 0x1.561b82ab7f990p-1,
                 kAtanB3 = 0x1.7f218e25a7461p+0, kAtanB4 = kTan3 * 2;
constexpr double kAtan1_hi = 0x1.921fb54442d18p-2, kAtan1_lo = 0x1.c398861b78b55p-59;
constexpr double kAtan2_hi = 0x1.921fb54442d18p-1, kAtan2_lo = 0x1.1a62633145c07p-55;
constexpr double kAtan3_hi = 0x1.2d97c7f3321d2p+0, kAtan3_lo = 0x1.fc774dbe287a0p-56;
constexpr double kAtan4_hi = 0x1.921fb54442d18p+0, kAtan4_lo = 0x1.1a62633145c07p-54;

// asinh(x) = x + x s A(s), s = x^2, for |x| <= 1/4 (A minimax; four coefficients for
// |x| <= 1/32). Beyond, asinh(t) = log1p(y) with
// y = t + t^2 / (1 + sqrt(1 + t^2)), and for t > 2^28 log(2 t) (the two differ by less than
// 2^-58 of it). log1p(y): w = 1 + y rounded, the rounding restored to first order by
// (y - (w - 1)) / w (w - 1 is exact); w = 2^e f with f in [sqrt(1/2), sqrt(2)), and with
// g = f - 1 (exact), r = g / (2 + g), log f = 2 atanh(r) = 2 r + r R(r^2), which, since
// g - 2 r = r g, is g - (g^2/2 - r (g^2/2 + R)); R(z) = z Q(z) (Q minimax). ln 2 is split into 42
// bits (e ln2_hi is exact) and the rounded remainder.
constexpr double kAsinhA[8] = {-0x1.5555555555553p-3, 0x1.333333333136bp-4,  -0x1.6db6db6876d4ap-5,
                               0x1.f1c7172703c7dp-6,  -0x1.6e8a52e7c5bc3p-6, 0x1.1c215552a20c0p-6,
                               -0x1.c2bc3f63e2523p-7, 0x1.33ed3a3b5142cp-7};
constexpr double kAsinhA4[4] = {-0x1.5555555555550p-3, 0x1.33333332d7b84p-4, -0x1.6db6cd21aae62p-5,
                                0x1.f11009a95bd35p-6};
constexpr double kLogQ[7] = {0x1.5555555555558p-1, 0x1.999999999522ep-2, 0x1.2492492e02b0cp-2,
                             0x1.c71c62d1c77dcp-3, 0x1.7462b9b7bfd07p-3, 0x1.39fdc7e1640a1p-3,
                             0x1.2b5f0a2d794afp-3};
constexpr double kLn2_hi = 0x1.62e42fefa3800p-1, kLn2_lo = 0x1.ef35793c76730p-45;

// L is a lane type: V its values, M its masks, width lanes; set, load, store, sqrt, abs, max
// (a > b ? a : b, as the vector instruction), less, less_equal, both, any, all, pick
// (mask ? yes : no), flip (x with its sign bit flipped where y's is set), split (w >= 1 as
// 2^e f, f in [sqrt(1/2), sqrt(2)), e as a double) and descend (psi less the angles turned, see
// side_block).

// The polynomials by Estrin's scheme (pairs, then pairs of pairs), for short chains of
// dependent operations.
template <class L>
__attribute__((always_inline)) inline typename L::V estrin8(const double (&c)[8], typename L::V s) {
  using V = typename L::V;
  const V s2 = s * s, s4 = s2 * s2;
  const V p01 = L::set(c[0]) + L::set(c[1]) * s, p23 = L::set(c[2]) + L::set(c[3]) * s;
  const V p45 = L::set(c[4]) + L::set(c[5]) * s, p67 = L::set(c[6]) + L::set(c[7]) * s;
  return (p01 + p23 * s2) + (p45 + p67 * s2) * s4;
}

template <class L>
__attribute__((always_inline)) inline typename L::V estrin4(const double (&c)[4], typename L::V s) {
  return (L::set(c[0]) + L::set(c[1]) * s) + (L::set(c[2]) + L::set(c[3]) * s) * (s * s);
}

template <class L>
__attribute__((always_inline)) inline typename L::V estrin7(const double (&c)[7], typename L::V s) {
  using V = typename L::V;
  const V s2 = s * s, s4 = s2 * s2;
  const V p01 = L::set(c[0]) + L::set(c[1]) * s, p23 = L::set(c[2]) + L::set(c[3]) * s;
  const V p45 = L::set(c[4]) + L::set(c[5]) * s;
  return (p01 + p23 * s2) + (p45 + L::set(c[6]) * s2) * s4;
}

// z s P(s): the arctangent's part beyond z.
template <class L>
__attribute__((always_inline)) inline typename L::V atan_tail(typename L::V z, typename L::V s) {
  return z * (s * estrin8<L>(kAtanP, s));
}

// atan(n / d) for d > 0, with one division: the reduction's (t - c) / (1 + t c) as
// (|n| - c d) / (d + c |n|), and -1 / t as -d / |n|. At d = 1, t - c is exact (above). Each lane
// takes the polynomial of its own range, whatever the others': a block forms only those some
// lane needs.
template <class L>
__attribute__((always_inline)) inline typename L::V atan_ratio(typename L::V n, typename L::V d) {
  using V = typename L::V;
  const V t = L::abs(n);
  const auto tiny = L::less_equal(t, L::set(1.0 / 32) * d);
  const auto g1 = L::less(L::set(kAtanB1) * d, t);
  if (L::all(tiny)) {
    const V z = t / d, s = z * z;
    return L::flip(z + z * (s * estrin4<L>(kAtanP4, s)), n);
  }
  V z, r;
  // Small lanes alone: no reduction. A reduced block gives those lanes the same bits: they
  // reduce by c = 0, z = t / d, and 0 + (z + (tail + 0)) is z + tail.
  if (!L::any(g1)) {
    z = t / d;
    r = z + atan_tail<L>(z, z * z);
  } else {
    const auto g2 = L::less(L::set(kAtanB2) * d, t), g3 = L::less(L::set(kAtanB3) * d, t);
    const auto g4 = L::less(L::set(kAtanB4) * d, t);
    const V zero = L::set(0.0), one = L::set(1.0);
    const V c = L::pick(g3, L::set(kTan3), L::pick(g2, one, L::pick(g1, L::set(kTan1), zero)));
    const V num = L::pick(g4, zero - d, t - c * d), den = L::pick(g4, t, d + c * t);
    const V hi =
        L::pick(g4, L::set(kAtan4_hi),
                L::pick(g3, L::set(kAtan3_hi),
                        L::pick(g2, L::set(kAtan2_hi), L::pick(g1, L::set(kAtan1_hi), zero))));
    const V lo =
        L::pick(g4, L::set(kAtan4_lo),
                L::pick(g3, L::set(kAtan3_lo),
                        L::pick(g2, L::set(kAtan2_lo), L::pick(g1, L::set(kAtan1_lo), zero))));
    z = num / den;
    r = hi + (z + (atan_tail<L>(z, z * z) + lo));
  }
  // The tiny lanes (z = t / d in either form).
  if (L::any(tiny)) {
    const V s = z * z;
    r = L::pick(tiny, z + z * (s * estrin4<L>(kAtanP4, s)), r);
  }
  return L::flip(r, n);
}

template <class L>
__attribute__((always_inline)) inline typename L::V atan_lanes(typename L::V x) {
  return atan_ratio<L>(x, L::set(1.0));
}

template <class L>
__attribute__((always_inline)) inline typename L::V asinh_lanes(typename L::V x) {
  using V = typename L::V;
  const V t = L::abs(x), s = t * t;
  const V one = L::set(1.0);
  const auto tiny = L::less_equal(t, L::set(1.0 / 32));
  const V near = t + t * (s * estrin4<L>(kAsinhA4, s));
  if (L::all(tiny)) return L::flip(near, x);
  const V fast = L::pick(tiny, near, t + t * (s * estrin8<L>(kAsinhA, s)));
  const auto small = L::less_equal(t, L::set(0.25));
  if (L::all(small)) return L::flip(fast, x);
  const auto huge = L::less(L::set(0x1p28), t);
  const V y = t + s / (one + L::sqrt(one + s));
  const V w1 = one + y;
  const V w = L::pick(huge, t, w1);
  const V corr = L::pick(huge, L::set(0.0), (y - (w1 - one)) / w1);
  V e, f;
  L::split(w, e, f);
  e = e + L::pick(huge, one, L::set(0.0));
  const V g = f - one;
  const V r = g / (L::set(2.0) + g), z = r * r;
  const V R = z * estrin7<L>(kLogQ, z), hfsq = L::set(0.5) * g * g;
  const V lg = e * L::set(kLn2_hi) + (g - (hfsq - (r * (hfsq + R) + (e * L::set(kLn2_lo) + corr))));
  // Infinity and NaN stand for themselves.
  const V out = L::pick(L::less(t, L::set(__builtin_inf())), L::pick(small, fast, lg), t);
  return L::flip(out, x);
}

// ---- The samples ----
//
// The boundaries l[j] (j <= n) are the path lengths of the intervals' limits, at least k and
// nondecreasing; dl[j] = l[j + 1] - l[j]. A side's share of sample j, for l1 = l[j], l2 = l[j + 1]
// (exact_sir.cc derives it): with the meeting point e(l) of the sphere of radius l and the edge
// (0 before the sphere reaches the edge, l <= a; v once it is past the corner, l >= Rc;
// sqrt((l - a)(l + a)) between) and m(l) = l clamped to [a, Rc] alike,
//   D = (m2 - m1)(m2 + m1) = e2^2 - e1^2 ((v - e1)(v + e1) when e2 = v: v is exact where Rc is
//       rounded),
//   strip = u asinh(D / cross) + k atan(k u a^2 D / (cross (u^2 m1 m2 + k^2 e1 e2)))
//           - l1 atan(u D / ((e1 + e2)(u^2 + e1 e2))),  cross = e2 m1 + e1 m2,
// (at least 0, and 0 unless D > 0), each arctangent of a ratio taken as numerator and
// denominator (atan_ratio: one division), and with psi(l) = theta_c - theta_e(l) the share is
// strip + dl psi(l2): psi is theta_c before the edge is reached and 0 past the corner, and
// between it is carried along the run, psi(l2) = psi(l1) - dtheta, from its first boundary
// (theta_c there, or atan(u (v - e) / (u^2 + v e)) for an edge reached before the run). The
// carried psi gains at most a rounding of itself per four samples (a run has at most
// kRectChunk), a rounding per sample and the dtheta's own errors, and it enters the share times
// dl, not l1: nothing magnifies them. Within each four (of the run's grid) the angles add up
// lane after lane, and psi at the four's first boundary less their sum is each sample's; the
// chain from one four to the next is a single subtraction.

// Where the sphere of radius l meets the side's edge, for the boundaries j .. j + width - 1.
template <class L>
__attribute__((always_inline)) inline void side_meeting(const RectSide& s, const double* l,
                                                        std::size_t j, double* e) {
  using V = typename L::V;
  const V x = L::load(l + j), a = L::set(s.a);
  const auto before = L::less_equal(x, a);
  const auto past = L::both(L::less(a, x), L::less_equal(L::set(s.Rc), x));
  L::store(e + j,
           L::pick(before, L::set(0.0), L::pick(past, L::set(s.v), L::sqrt((x - a) * (x + a)))));
}

// The side's shares of the samples j .. j + width - 1, added into value (e from side_meeting);
// the strips and the angles dtheta that the meeting point turns through kept in mine (for a later
// side on the same edge line) and taken from twin where the limits allow. psi, in every lane, is
// theta_c - theta_e at the boundary that began the block of four samples (of the run's grid of
// fours) that holds sample j; part, the angles turned since (L::descend). Interior: every
// boundary of the block between the edge's foot and the corner (a < l < Rc), where the clamps
// and the choices of the formulas leave every lane as it is.
template <class L, bool Interior>
__attribute__((always_inline)) inline void side_block(const RectSide& s, double k, const double* l,
                                                      const double* dl, const double* e,
                                                      const double* const* twin,
                                                      double* const* mine, std::size_t j,
                                                      typename L::V& psi, typename L::V& part,
                                                      double* value) {
  using V = typename L::V;
  const V l1 = L::load(l + j), l2 = L::load(l + j + 1);
  const V e1 = L::load(e + j), e2 = L::load(e + j + 1);
  const V a = L::set(s.a), Rc = L::set(s.Rc), v = L::set(s.v), zero = L::set(0.0);
  V m1 = l1, m2 = l2, D;
  if constexpr (Interior) {
    D = (m2 - m1) * (m2 + m1);
  } else {
    const auto before1 = L::less_equal(l1, a), before2 = L::less_equal(l2, a);
    const auto past1 = L::both(L::less(a, l1), L::less_equal(Rc, l1));
    const auto past2 = L::both(L::less(a, l2), L::less_equal(Rc, l2));
    m1 = L::pick(before1, a, L::pick(past1, Rc, l1));
    m2 = L::pick(before2, a, L::pick(past2, Rc, l2));
    D = L::pick(past2, (v - e1) * (v + e1), (m2 - m1) * (m2 + m1));
  }
  const auto on = L::less(zero, D);
  V strip = zero, turn = zero;
  if (L::any(on)) {
    if (twin && L::all(L::less(l2, L::set(s.shared)))) {
      strip = L::load(twin[0] + j);
      turn = L::load(twin[1] + j);
    } else {
      // Each argument a ratio, each difference of arctangents one division.
      const V u = L::set(s.u), uu = L::set(s.uu);
      const V cross = e2 * m1 + e1 * m2, ee = e1 * e2;
      const V dtheta = atan_ratio<L>(u * D, (e1 + e2) * (uu + ee));
      V t = u * asinh_lanes<L>(D / cross);
      // At k = 0 the middle term is 0 (and its ratio may be 0 / 0).
      if (k > 0)
        t = t + L::set(k) * atan_ratio<L>(L::set(s.kua2) * D,
                                          cross * (uu * (m1 * m2) + L::set(k * k) * ee));
      // The strip's integrand lies in [0, l2 - l1]: rounding alone can take it below 0.
      strip = L::pick(on, L::max(t - l1 * dtheta, zero), zero);
      turn = L::pick(on, dtheta, zero);
    }
    if (mine) {
      L::store(mine[0] + j, strip);
      L::store(mine[1] + j, turn);
    }
  }
  // The rest: theta_c before the edge is reached, 0 past the corner, psi between.
  V rest = L::descend(psi, part, turn, j);
  if constexpr (!Interior) {
    const auto between = L::both(L::less(a, l2), L::less(l2, Rc));
    rest = L::pick(L::less_equal(l2, a), L::set(s.theta_c), L::pick(between, rest, zero));
  }
  L::store(value + j, L::load(value + j) + (strip + L::load(dl + j) * rest));
}

// The first j in 0 .. n at which past(j) holds (n if none), past being false and then true
// along j (n <= kRectChunk): a binary search without branches on past.
template <class L, class P>
__attribute__((always_inline)) inline int rect_first(int n, const P& past) {
  int count = 0;
  for (int step = kRectChunk; step > 0; step /= 2) {
    const int j = count + step;
    count = j <= n && !past(j - 1) ? j : count;
  }
  return count;
}

// K's constant: 1000 / (2 pi), per unit of the angular integral (mm).
constexpr double kRectScale = 1000 / (2 * 3.14159265358979323846);

// The run of samples 0 .. n - 1 (n <= kRectChunk), sample j over the path lengths B[j] .. B[j + 1]
// (nondecreasing, finite): h[j] += dK * scale. Side by side, each over the samples that reach its
// edge and not yet its corner, blocks of L::width samples.
template <class L>
inline void rect_chunk(const RectCorners& r, const double* B, int n, double scale, double* h) {
  constexpr int W = L::width;
  const int np = (n + W - 1) / W * W;
  alignas(32) double l[kRectChunk + 8], dl[kRectChunk + 8], acc[kRectChunk + 8];
  alignas(32) double value[4][kRectChunk + 8], e[kRectChunk + 8];
  alignas(32) double strip[8][2][kRectChunk + 8];  // a side's strips and turns
  const double k = r.k;
  // The limits, each at least k (no part of the plane is nearer); the block past n repeats the
  // last, its intervals empty.
  for (int j = 0; j < np + W; ++j) {
    const double b = B[j < n ? j : n];
    l[j] = b > k ? b : k;
  }
  for (int j = 0; j < np; ++j) {
    dl[j] = l[j + 1] - l[j];
    acc[j] = 0;
  }
  for (int i = 0; i < r.n; ++i) {
    const RectCorner& c = r.corner[i];
    const double* val = value[c.same >= 0 ? c.same : i];
    if (c.same < 0) {
      double* own = value[i];
      for (int j = 0; j < np; ++j) own[j] = 0;
      for (int si = 0; si < 2; ++si) {
        const RectSide& s = c.side[si];
        if (!(s.Rc > s.a)) {
          // A side too thin for its corner's distance to differ from its edge's in doubles:
          // its rays end on the sphere up to a, and at a (its strip has no width in L).
          for (int j = 0; j < np; ++j) {
            const double lo = l[j] < s.a ? l[j] : s.a, hi = l[j + 1] < s.a ? l[j + 1] : s.a;
            own[j] = own[j] + (0.0 + (hi - lo) * s.theta_c);
          }
          continue;
        }
        // Before first every ray of the side ends on the sphere (a share of dl theta_c); from
        // last on the sphere is past the corner (none). The blocks in between take the formulas,
        // which give those samples the same bits.
        const int first = rect_first<L>(n, [&](int j) { return l[j + 1] > s.a; });
        const int last = rect_first<L>(n, [&](int j) { return l[j] > s.a && l[j] >= s.Rc; });
        const int from = first < last ? first / W * W : first;
        for (int j = 0; j < from; ++j) own[j] = own[j] + (0.0 + dl[j] * s.theta_c);
        if (from >= last) continue;
        const int to = from + (last - from + W - 1) / W * W;
        for (int j = from; j <= to; j += W) side_meeting<L>(s, l, static_cast<std::size_t>(j), e);
        // psi at the first boundary: theta_c there unless the edge was reached before the run.
        using V = typename L::V;
        V psi = L::set(s.theta_c), part = L::set(0.0);
        if (from == 0 && l[0] > s.a) {
          const V e0 = L::set(e[0]), v = L::set(s.v);
          psi = l[0] < s.Rc ? atan_ratio<L>(L::set(s.u) * (v - e0), L::set(s.uu) + v * e0)
                            : L::set(0.0);
        }
        double* const twin[2] = {s.twin >= 0 ? strip[s.twin][0] : nullptr,
                                 s.twin >= 0 ? strip[s.twin][1] : nullptr};
        double* const mine[2] = {strip[2 * i + si][0], strip[2 * i + si][1]};
        for (int j = from; j < to; j += W) {
          const auto at = static_cast<std::size_t>(j);
          if (l[j] > s.a && l[j + W] < s.Rc)
            side_block<L, true>(s, k, l, dl, e, s.twin >= 0 ? twin : nullptr,
                                s.keep ? mine : nullptr, at, psi, part, own);
          else
            side_block<L, false>(s, k, l, dl, e, s.twin >= 0 ? twin : nullptr,
                                 s.keep ? mine : nullptr, at, psi, part, own);
        }
      }
    }
    for (int j = 0; j < np; ++j) acc[j] = acc[j] + c.sign * val[j];
  }
  for (int j = 0; j < n; ++j) h[j] = h[j] + (kRectScale * acc[j]) * scale;
}

// rect_chunk four samples at a time (defined only where the processor family has it; callers
// check the processor first).
void rect_chunk_avx2(const RectCorners& r, const double* B, int n, double scale, double* h);

// The arctangent and inverse hyperbolic sine above: of one double, and of n doubles four at a
// time (where the processor family has it; the last n % 4 in a block filled up with zeros).
double exact_atan(double x);
double exact_asinh(double x);
void exact_atan_avx2(const double* x, double* y, std::size_t n);
void exact_asinh_avx2(const double* x, double* y, std::size_t n);

}  // namespace vemba
