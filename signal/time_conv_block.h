// The loops of the time-domain column convolution, written once for any lane type: plain doubles
// in the loops compiled for every processor, vectors of doubles in the AVX2 loops.
//
// Output sample y[m] is the sum over i of b[m - i] * a[i], its terms taken in increasing order
// of i, each product p = b[j] * a[i] added as y = p + y (or subtracted, y = y - p). Both loops
// keep that sequence of operations for every sample:
//
// - The blocks form W consecutive samples at once: for a block m0 .. m0 + W - 1 they run j from
//   high to low (i from low to high for every lane), each step multiplying b[j] into the signal
//   samples a[m0 - j .. m0 - j + W - 1] and adding the products into W accumulators. A lane whose
//   i = m0 + l - j lies outside the column keeps its accumulator as it is (a masked step), so that
//   it never takes a term the plain loop does not form; away from the column's ends every lane is
//   in range and no mask is needed.
// - The rows run the plain loop's own order, i outer, over many j at once; for short signals,
//   where the blocks' masked steps would form far more products than they keep.
//
// This header holds data and templates only: the AVX2 loops are compiled for their instruction set
// alone, and nothing they instantiate may be shared with code compiled for any processor.
#pragma once

#include <cstdint>

namespace vemba {

// The zeros on each side of the padded signal column: a block reads up to one block width beyond
// either end of the column (lanes that a mask then leaves out).
constexpr std::int32_t CONV_PAD = 32;

// The loop a column takes: chosen by the sizes, or (for the tests) either one.
enum class ConvLoop { Chosen, Rows, Blocks };

// One column's convolution as the loops see it.
struct ConvJob {
  const double* a;  // the signal column, readable from a[-CONV_PAD] to a[m + CONV_PAD - 1]
  std::int32_t m;   // its samples (at least 1)
  const double* b;  // the kernel
  std::int32_t k;   // its samples (at least 1)
  double* y;        // the m + k - 1 output samples
  bool keep;        // start from y's contents ("+=", "-="); otherwise from 0
  bool subtract;    // y = y - p instead of y = p + y
  ConvLoop loop;
};

// The AVX2 form of the loops (time_conv_avx2.cc); only for processors that have AVX2.
void conv_loops_avx2(const ConvJob& job);

namespace {

inline std::int64_t conv_min(std::int64_t x, std::int64_t y) { return x < y ? x : y; }
inline std::int64_t conv_max(std::int64_t x, std::int64_t y) { return x > y ? x : y; }

// The block loop over NV vectors of L::width lanes. L supplies the lane type V and zero, set,
// load, store, add, sub, mul, the mask of the lanes whose signal index first + l lies in
// 0 .. m - 1 (valid), and pick (mask ? yes : no, lane by lane).
template <class L, int NV, bool Subtract>
void conv_blocks(const ConvJob& c) {
  using V = typename L::V;
  constexpr int width = L::width;
  constexpr int W = width * NV;
  static_assert(W <= CONV_PAD, "a block reads at most CONV_PAD samples beyond the column");
  const std::int64_t m = c.m, k = c.k, len = m + k - 1;

  // One step j for every lane: p = b[j] * a[m0 + l - j], acc = p + acc or acc - p; the masked
  // form keeps the accumulators of the lanes whose signal index lies outside the column.
  const auto full_step = [&](V* acc, std::int64_t m0, std::int64_t j) {
    const V bj = L::set(c.b[j]);
    const double* s = c.a + (m0 - j);
    for (int v = 0; v < NV; ++v) {
      const V p = L::mul(bj, L::load(s + v * width));
      acc[v] = Subtract ? L::sub(acc[v], p) : L::add(p, acc[v]);
    }
  };
  const auto masked_step = [&](V* acc, std::int64_t m0, std::int64_t j) {
    const V bj = L::set(c.b[j]);
    const double* s = c.a + (m0 - j);
    for (int v = 0; v < NV; ++v) {
      const V p = L::mul(bj, L::load(s + v * width));
      const V sum = Subtract ? L::sub(acc[v], p) : L::add(p, acc[v]);
      acc[v] = L::pick(L::valid(m0 - j + v * width, c.m), sum, acc[v]);
    }
  };

  for (std::int64_t m0 = 0; m0 < len; m0 += W) {
    // The lanes' terms run from j = top down to j = bottom; all of them have the terms
    // full_hi .. full_lo (when full_lo <= full_hi).
    const std::int64_t top = conv_min(k - 1, m0 + W - 1);
    const std::int64_t bottom = conv_max(0, m0 - (m - 1));
    const std::int64_t full_hi = conv_min(k - 1, m0);
    const std::int64_t full_lo = conv_max(0, m0 + W - m);

    // The last block may reach past the column's end: it works on a copy.
    const std::int64_t n = conv_min(W, len - m0);
    double tail[W];
    double* out = c.y + m0;
    if (n < W) {
      for (int l = 0; l < W; ++l) tail[l] = (c.keep && l < n) ? c.y[m0 + l] : 0.0;
      out = tail;
    }
    V acc[NV];
    for (int v = 0; v < NV; ++v) acc[v] = c.keep ? L::load(out + v * width) : L::zero();

    if (full_lo <= full_hi) {
      for (std::int64_t j = top; j > full_hi; --j) masked_step(acc, m0, j);
      for (std::int64_t j = full_hi; j >= full_lo; --j) full_step(acc, m0, j);
      for (std::int64_t j = full_lo - 1; j >= bottom; --j) masked_step(acc, m0, j);
    } else {
      for (std::int64_t j = top; j >= bottom; --j) masked_step(acc, m0, j);
    }

    for (int v = 0; v < NV; ++v) L::store(out + v * width, acc[v]);
    if (n < W)
      for (std::int64_t l = 0; l < n; ++l) c.y[m0 + l] = tail[l];
  }
}

// The plain loop's own order, for short signals: for each i, the products b[j] * a[i] of every
// j added into y[i + j], many j at a time. Over a chunk of output samples at a time, so that the
// chunk stays in the cache while every i passes over it; each sample still takes its terms in
// increasing order of i.
template <class L, bool Subtract>
void conv_rows(const ConvJob& c) {
  using V = typename L::V;
  constexpr int width = L::width;
  constexpr std::int64_t CHUNK = 1024;
  const std::int64_t m = c.m, k = c.k, len = m + k - 1;
  if (!c.keep)
    for (std::int64_t l = 0; l < len; ++l) c.y[l] = 0.0;
  for (std::int64_t c0 = 0; c0 < len; c0 += CHUNK) {
    const std::int64_t c1 = conv_min(len, c0 + CHUNK);
    for (std::int64_t i = 0; i < m; ++i) {
      const std::int64_t j0 = conv_max(0, c0 - i), j1 = conv_min(k, c1 - i);
      const V ai = L::set(c.a[i]);
      double* yi = c.y + i;
      std::int64_t j = j0;
      for (; j + width <= j1; j += width) {
        const V p = L::mul(L::load(c.b + j), ai);
        const V y = L::load(yi + j);
        L::store(yi + j, Subtract ? L::sub(y, p) : L::add(p, y));
      }
      for (; j < j1; ++j) {
        const double p = c.b[j] * c.a[i];
        yi[j] = Subtract ? yi[j] - p : p + yi[j];
      }
    }
  }
}

// Which loop a column takes: conv_rows when the signal is short, most of all against a longer
// kernel (the blocks' masked steps would form many more products than they keep), else the
// blocks.
inline bool conv_rows_first(std::int32_t m, std::int32_t k) {
  return m < 48 || (m < 160 && k >= m);
}

template <class L, int NV>
void conv_loops(const ConvJob& c) {
  const bool rows =
      c.loop == ConvLoop::Rows || (c.loop == ConvLoop::Chosen && conv_rows_first(c.m, c.k));
  if (rows) return c.subtract ? conv_rows<L, true>(c) : conv_rows<L, false>(c);
  if (c.subtract)
    conv_blocks<L, NV, true>(c);
  else
    conv_blocks<L, NV, false>(c);
}

}  // namespace
}  // namespace vemba
