// The per-position formulas of synthetic aperture focusing, written once for any lane type: plain
// doubles in the scalar loop, vectors of doubles in the vector loop. Both evaluate the same
// operations in the same order, so that every lane gets the bits of the scalar code.
//
// This header holds data and templates only: the vector loop is compiled for its instruction set
// alone, and nothing it instantiates may be shared with code compiled for any processor.
#pragma once

#include <cstddef>

namespace vemba {

// What the formulas read of the call.
struct PointTerms {
  double half;  // a * 0.5
  double cp, dt;
  double last;  // M - 2, the last sample index that counts
};

// A reading: whether it counts, the sample k (as a double) and the neighbour it is interpolated
// with, and the two weights.
template <class L>
struct Reading {
  typename L::M counts;
  typename L::V k, other, w0, w1;
};

// The reading of one position (xj, yj, zj, delay dj) for one point (x, y, z), lane by lane:
// lanes may be positions for one point, or points for one position. With
// w = sqrt((xj - x)^2 + (yj - y)^2), r = sqrt((z - zj)^2 + w^2),
// t = ((r * 2) / cp * 1000 - dj * 2) / dt, k = t rounded (ties to even) and f = t - k: a position
// counts when half >= w and 2 <= k <= M - 2 (NaN counts nowhere); f >= 0 reads (1 - f) A[k] and
// f A[k + 1], f < 0 reads (1 + f) A[k] and (-f) A[k - 1]. L::lateral(dx, dy) is
// sqrt(dx * dx + dy * dy) to the last bit.
template <class L>
inline Reading<L> read_lanes(const PointTerms& p, typename L::V x, typename L::V y,
                             typename L::V z, typename L::V xj, typename L::V yj,
                             typename L::V zj, typename L::V dj) {
  using V = typename L::V;
  const V dx = xj - x, dy = yj - y;
  const V w = L::lateral(dx, dy);
  const V dz = z - zj;
  const V r = L::sqrt(dz * dz + w * w);
  const V t = ((r * L::set(2.0)) / L::set(p.cp) * L::set(1000.0) - dj * L::set(2.0)) / L::set(p.dt);
  Reading<L> out;
  out.k = L::round(t);
  out.counts = L::both(L::both(L::less_equal(w, L::set(p.half)), L::less_equal(L::set(2.0), out.k)),
                       L::less_equal(out.k, L::set(p.last)));
  const V f = t - out.k;
  const auto ahead = L::less_equal(L::set(0.0), f);
  const V one = L::set(1.0);
  out.w0 = L::pick(ahead, one - f, one + f);
  out.w1 = L::pick(ahead, f, L::neg(f));
  out.other = L::pick(ahead, out.k + one, out.k - one);
  return out;
}

}  // namespace vemba
