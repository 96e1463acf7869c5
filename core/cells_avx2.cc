// The vector form of the cell loop, four cells at a time in AVX2 registers. This file alone is
// compiled for AVX2 (never with fused multiply-adds); the kernel calls it only on processors that
// have AVX2. It uses nothing but the data and templates of cell_form.h and its own code, so that
// no function compiled here can stand in for one compiled for every processor.
#include "cell_form.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace vemba {
namespace {

// Four doubles and the operations the per-cell formulas use on them.
struct V4 {
  __m256d v;
};
inline V4 operator+(V4 a, V4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline V4 operator-(V4 a, V4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline V4 operator*(V4 a, V4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline V4 operator/(V4 a, V4 b) { return {_mm256_div_pd(a.v, b.v)}; }

struct Lanes {
  using V = V4;
  static V4 set(double x) { return {_mm256_set1_pd(x)}; }
  static V4 load(const double* p) { return {_mm256_loadu_pd(p)}; }
  static V4 sqrt(V4 x) { return {_mm256_sqrt_pd(x.v)}; }
  static V4 neg(V4 x) { return {_mm256_xor_pd(x.v, _mm256_set1_pd(-0.0))}; }
  static V4 abs(V4 x) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v)}; }
  // Masks are all-one lanes where true; NaN compares false, as in the scalar code.
  static V4 less(V4 a, V4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
  static V4 less_equal(V4 a, V4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
  static V4 max(V4 a, V4 b) { return {_mm256_max_pd(a.v, b.v)}; }
  static V4 min(V4 a, V4 b) { return {_mm256_min_pd(a.v, b.v)}; }
  static V4 either(V4 m, bool b) { return b ? V4{_mm256_castsi256_pd(_mm256_set1_epi64x(-1))} : m; }
  static V4 pick(V4 m, V4 yes, V4 no) { return {_mm256_blendv_pd(no.v, yes.v, m.v)}; }
};

// The constants of the time index for one row.
struct Time {
  __m256d thousand, cp, delay, dt, shift;
  __m256d inv_cp, inv_dt, abs_delay, tie_scale;  // for the quick time index
  __m128i nt, minus_one;
};

// The time index as the scalar code forms it: ((r * 1000 / cp - delay) + tau) / dt, tau being
// the cells' own delays or the element's shift.
inline __m256d divided_time(const Time& v, __m256d r, __m256d tau) {
  __m256d u = _mm256_sub_pd(_mm256_div_pd(_mm256_mul_pd(r, v.thousand), v.cp), v.delay);
  u = _mm256_add_pd(u, tau);
  return _mm256_div_pd(u, v.dt);
}

// Cells k .. k + 3 of row: their amplitudes into a and sample indexes into i; returns the mask
// of the lanes in bounds (0xF when all are). Amplitudes and distances come from the per-cell
// formulas; the indexes are the scalar ones too (see Quick).
template <bool Quick, CellForm Form>
inline int four_cells(const Time& v, const CellRow& c, const RowCells& row, std::size_t k,
                      double* a, std::int32_t* i, double* distance = nullptr) {
  constexpr bool delayed = Form == CellForm::FlatDelayed;
  V4 r, amp;
  cell_lanes<Lanes, Form>(c, row, k, r, amp);
  const __m256d tau = delayed ? _mm256_loadu_pd(row.tau + k) : v.shift;
  __m256d t;
  if (Quick) {
    // The time index by multiplications with the reciprocals of cp and dt. It differs from the
    // divided one by less than 11 * 2^-53 * (|tof| + |delay| + |tau|) / |dt|; where it lies
    // farther than 2^-48 * (|tof| + |delay| + |tau|) / |dt| from every half-integer, both round
    // to the same integer (and neither is a tie). Anywhere else, and for NaN, the lanes take the
    // divisions.
    const __m256d sign = _mm256_set1_pd(-0.0), half = _mm256_set1_pd(0.5);
    const __m256d tof = _mm256_mul_pd(_mm256_mul_pd(r.v, v.thousand), v.inv_cp);
    const __m256d u = _mm256_add_pd(_mm256_sub_pd(tof, v.delay), tau);
    const __m256d size = _mm256_add_pd(_mm256_add_pd(_mm256_andnot_pd(sign, tof), v.abs_delay),
                                       _mm256_andnot_pd(sign, tau));
    t = _mm256_mul_pd(u, v.inv_dt);
    const __m256d frac = _mm256_sub_pd(t, _mm256_floor_pd(t));
    const __m256d gap = _mm256_andnot_pd(sign, _mm256_sub_pd(frac, half));
    const __m256d error = _mm256_add_pd(_mm256_mul_pd(size, v.tie_scale), _mm256_set1_pd(0x1p-700));
    if (_mm256_movemask_pd(_mm256_cmp_pd(gap, error, _CMP_GT_OQ)) != 0xF)
      t = divided_time(v, r.v, tau);
  } else {
    t = divided_time(v, r.v, tau);
  }
  t = _mm256_round_pd(t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  _mm256_store_pd(a, amp.v);
  if (distance) _mm256_store_pd(distance, r.v);
  // Out-of-range and NaN indexes convert to INT32_MIN, which the bounds test refuses.
  const __m128i it = _mm256_cvtpd_epi32(t);
  _mm_store_si128(reinterpret_cast<__m128i*>(i), it);
  const __m128i in = _mm_and_si128(_mm_cmpgt_epi32(it, v.minus_one), _mm_cmpgt_epi32(v.nt, it));
  return _mm_movemask_ps(_mm_castsi128_ps(in));
}

// Cells from k in blocks of 4 * U. A block wholly in bounds adds its amplitudes into the column
// in cell order; any other block is done again by the scalar code, which reports its cells in
// order. Returns the first cell not done.
template <int U, bool Quick, CellForm Form>
inline std::size_t blocks(const Time& v, const CellRow& c, const RowCells& row, std::size_t k,
                          std::int32_t& result, bool& stop) {
  double* const h = c.h;
  for (; k + 4 * U <= row.n; k += 4 * U) {
    alignas(32) double a[4 * U];
    alignas(32) std::int32_t i[4 * U];
    int all = 0xF;
    for (int u = 0; u < U; ++u)
      all &= four_cells<Quick, Form>(v, c, row, k + 4 * u, a + 4 * u, i + 4 * u);
    if (all == 0xF) {
      // Neighbouring cells often land in one sample: their run is summed in a register, in cell
      // order, so that the column sees the same additions without waiting on its own stores.
      std::int32_t at = i[0], lo = at, hi = at;
      double sum = h[at] + a[0];
      for (int l = 1; l < 4 * U; ++l) {
        if (i[l] == at) {
          sum = sum + a[l];
        } else {
          h[at] = sum;
          at = i[l];
          lo = at < lo ? at : lo;
          hi = at > hi ? at : hi;
          sum = h[at] + a[l];
        }
      }
      h[at] = sum;
      if (lo < *c.lo) *c.lo = lo;
      if (hi >= *c.hi) *c.hi = hi + 1;
      continue;
    }
    const std::int32_t res = cell_row_scalar(c, row, k, 4 * U, Form, stop);
    if (res != 0) result = res;
    if (stop) break;
  }
  return k;
}

template <bool Quick, CellForm Form>
std::int32_t row_vector(const Time& v, const CellRow& c, const RowCells& row, bool& stop) {
  std::int32_t result = 0;
  // Twelve cells a round keep the divider busy while the previous round's samples are added.
  std::size_t k = blocks<3, Quick, Form>(v, c, row, 0, result, stop);
  if (stop) return result;
  k = blocks<1, Quick, Form>(v, c, row, k, result, stop);
  if (stop || k == row.n) return result;
  // The last one to three cells as one more block: the lanes past them repeat the last cell and
  // are dropped, so short rows (array elements) do not fall to the scalar code.
  const std::size_t r = row.n - k;
  alignas(32) double xs[4], tau[4], z[4], area[4], ycell[4], zcell[4];
  for (std::size_t l = 0; l < 4; ++l) {
    const std::size_t at = k + (l < r ? l : r - 1);
    xs[l] = row.xs[at];
    if (row.tau) tau[l] = row.tau[at];
    if (row.z) z[l] = row.z[at];
    if (row.area) area[l] = row.area[at];
    if (row.ycell) ycell[l] = row.ycell[at];
    if (row.zcell) zcell[l] = row.zcell[at];
  }
  const RowCells tail{row.ys,
                      row.zs,
                      xs,
                      row.tau ? tau : nullptr,
                      row.z ? z : nullptr,
                      row.area ? area : nullptr,
                      row.ycell ? ycell : nullptr,
                      row.zcell ? zcell : nullptr,
                      4};
  alignas(32) double a[4];
  alignas(32) std::int32_t i[4];
  const int need = (1 << r) - 1;
  if ((four_cells<Quick, Form>(v, c, tail, 0, a, i) & need) == need) {
    for (std::size_t l = 0; l < r; ++l) {
      c.h[i[l]] += a[l];
      if (i[l] < *c.lo) *c.lo = i[l];
      if (i[l] >= *c.hi) *c.hi = i[l] + 1;
    }
    return result;
  }
  const std::int32_t res = cell_row_scalar(c, row, k, r, Form, stop);
  return res != 0 ? res : result;
}

// Attenuated cells gathered into their bands' histogram rows (cell_form.h): the distances,
// amplitudes and indexes as above, the bands, s and the first four terms in vectors, then each
// cell's terms, four to a vector, added to its row. Each cell adds to its row in memory: runs of
// cells on one row are short, and a branch on them is mispredicted too often to pay.
struct Gather {
  AttCells& g;
  __m256d r_lo, inv_w, first, w, inv_h, last, pass_lo, pass_hi;
  __m256d smax;  // the largest |s| of the cells added, per lane
  // g's arrays in locals, so that the rows' stores cannot be taken for theirs.
  double** rows;
  std::int32_t* wlo;
  std::int32_t* whi;
  std::int32_t* lo;
  std::int32_t* hi;
  double first_band;

  explicit Gather(AttCells& a)
      : g(a),
        r_lo(_mm256_set1_pd(a.r_lo)),
        inv_w(_mm256_set1_pd(a.inv_w)),
        first(_mm256_set1_pd(a.first)),
        w(_mm256_set1_pd(a.w)),
        inv_h(_mm256_set1_pd(a.inv_h)),
        last(_mm256_set1_pd(a.last)),
        pass_lo(_mm256_set1_pd(a.pass_lo)),
        pass_hi(_mm256_set1_pd(a.pass_hi)),
        smax(_mm256_setzero_pd()),
        rows(a.rows),
        wlo(a.wlo),
        whi(a.whi),
        lo(a.lo),
        hi(a.hi),
        first_band(a.pass_lo) {}
  // Hands the largest |s| to g (before the scalar code adds cells, and at the end).
  void keep() {
    alignas(32) double m[4];
    _mm256_store_pd(m, smax);
    for (double x : m)
      if (x > g.smax) g.smax = x;
    smax = _mm256_setzero_pd();
  }

  // Four cells in bounds at distances r with amplitudes amp at the samples it.
  template <int V>
  __attribute__((always_inline)) void four(const double* r, const double* amp,
                                           const std::int32_t* it) {
    constexpr std::size_t R = 4 * V;
    const __m256d sign = _mm256_set1_pd(-0.0);
    alignas(32) double band[4], s4[4], mass[4];
    const __m256d rv = _mm256_load_pd(r);
    __m256d b = _mm256_floor_pd(_mm256_mul_pd(_mm256_sub_pd(rv, r_lo), inv_w));
    b = _mm256_min_pd(_mm256_max_pd(b, _mm256_setzero_pd()), last);
    const __m256d s =
        _mm256_mul_pd(_mm256_sub_pd(rv, _mm256_add_pd(first, _mm256_mul_pd(b, w))), inv_h);
    const __m256d in =
        _mm256_and_pd(_mm256_cmp_pd(b, pass_lo, _CMP_GE_OQ), _mm256_cmp_pd(b, pass_hi, _CMP_LT_OQ));
    const int lanes = _mm256_movemask_pd(in);
    if (lanes == 0) return;
    // |s| of the lanes added (a NaN, which no cell that lands has, would be passed over).
    smax = _mm256_max_pd(_mm256_and_pd(in, _mm256_andnot_pd(sign, s)), smax);
    // A * [1, s, s^2, s^2 * s] of each cell, by a transpose of the lanes.
    const __m256d a = _mm256_load_pd(amp);
    const __m256d s2 = _mm256_mul_pd(s, s), s3 = _mm256_mul_pd(s2, s);
    const __m256d t0 = _mm256_mul_pd(_mm256_set1_pd(1.0), a), t1 = _mm256_mul_pd(s, a),
                  t2 = _mm256_mul_pd(s2, a), t3 = _mm256_mul_pd(s3, a);
    const __m256d u0 = _mm256_unpacklo_pd(t0, t1), u1 = _mm256_unpackhi_pd(t0, t1),
                  u2 = _mm256_unpacklo_pd(t2, t3), u3 = _mm256_unpackhi_pd(t2, t3);
    const __m256d q0[4] = {
        _mm256_permute2f128_pd(u0, u2, 0x20), _mm256_permute2f128_pd(u1, u3, 0x20),
        _mm256_permute2f128_pd(u0, u2, 0x31), _mm256_permute2f128_pd(u1, u3, 0x31)};
    _mm256_store_pd(s4, _mm256_mul_pd(s2, s2));
    _mm256_store_pd(mass, _mm256_andnot_pd(sign, a));
    _mm256_store_pd(band, b);
    for (int l = 0; l < 4; ++l) {
      if (!((lanes >> l) & 1)) continue;
      const auto j = static_cast<std::size_t>(band[l] - first_band);
      if (it[l] < wlo[j] || it[l] >= whi[j]) g.grow(g, j, it[l]);
      double* const at = rows[j] + static_cast<std::size_t>(it[l] - wlo[j]) * R;
      if (it[l] < lo[j]) lo[j] = it[l];
      if (it[l] > hi[j]) hi[j] = it[l];
      __m256d q = q0[l];
      const __m256d m4 = _mm256_broadcast_sd(s4 + l);
      for (int e = 0; e < V; ++e) {
        if (e > 0) q = _mm256_mul_pd(q, m4);
        const __m256d t = e == V - 1 ? _mm256_blend_pd(q, _mm256_broadcast_sd(mass + l), 0x8) : q;
        _mm256_storeu_pd(at + 4 * e, _mm256_add_pd(_mm256_loadu_pd(at + 4 * e), t));
      }
    }
  }
};

// Cells from k in blocks of 4 * U (their square roots and divisions overlap); a block not
// wholly in bounds goes to the scalar code. Returns the first cell not done.
template <int U, int V, bool Quick, CellForm Form>
std::size_t gathered_blocks(const Time& v, const CellRow& c, const RowCells& row, std::size_t k,
                            Gather& g, std::int32_t& result, bool& stop) {
  for (; k + 4 * U <= row.n; k += 4 * U) {
    alignas(32) double amp[4 * U], r[4 * U];
    alignas(32) std::int32_t it[4 * U];
    int all = 0xF;
    for (int u = 0; u < U; ++u)
      all &= four_cells<Quick, Form>(v, c, row, k + 4 * u, amp + 4 * u, it + 4 * u, r + 4 * u);
    if (all == 0xF) {
      for (int u = 0; u < U; ++u) g.four<V>(r + 4 * u, amp + 4 * u, it + 4 * u);
      continue;
    }
    g.keep();
    const std::int32_t res = cell_row_scalar(c, row, k, 4 * U, Form, stop);
    if (res != 0) result = res;
    if (stop) break;
  }
  return k;
}

template <int V, bool Quick, CellForm Form>
std::int32_t row_gathered(const Time& v, const CellRow& c, const RowCells& row, bool& stop) {
  Gather g(*c.spectrum);
  std::int32_t result = 0;
  std::size_t k = gathered_blocks<3, V, Quick, Form>(v, c, row, 0, g, result, stop);
  if (!stop) k = gathered_blocks<1, V, Quick, Form>(v, c, row, k, g, result, stop);
  g.keep();
  if (!stop && k < row.n) {
    const std::int32_t res = cell_row_scalar(c, row, k, row.n - k, Form, stop);
    if (res != 0) result = res;
  }
  return result;
}

// Footprint cells, four at a time. Where each of the four spreads over at most MAX_SAMPLES
// samples inside the column, its shares are formed in vectors with the scalar code's operations
// and added into the column cell by cell (so every sample receives its shares in cell order);
// any other block is done by the scalar code.
constexpr int MAX_SAMPLES = 6;

// Four footprint cells' shares: share[j] holds the share of sample first + j of each cell (0
// past its last sample), at[l] and count[l] cell l's first sample and the count of samples after
// it, most the largest count; first and last per lane, for the span.
struct FourShares {
  __m256d share[MAX_SAMPLES];
  alignas(16) std::int32_t at[4];
  alignas(16) std::int32_t count[4];
  int most;
  __m256d first, last;
};

// The shares of samples first + j for j < S (S - 1 at least every count): upto, the share below
// the upper edge of sample first + j, is 1 at a cell's last sample.
template <int S>
__attribute__((always_inline)) inline void shares(__m256d first, __m256d start, __m256d n,
                                                  __m256d amp, V4 A, V4 B, V4 W, V4 ia, V4 iab,
                                                  FourShares& f) {
  const __m256d half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1.0);
  __m256d below = _mm256_setzero_pd();
  for (int j = 0; j < S; ++j) {
    const __m256d at = _mm256_cmp_pd(n, _mm256_set1_pd(j), _CMP_EQ_OQ);
    __m256d upto = one;
    if (j < S - 1) {
      const V4 edge{_mm256_sub_pd(
          _mm256_add_pd(_mm256_add_pd(first, _mm256_set1_pd(j)), half), start)};
      upto = _mm256_blendv_pd(share_below<Lanes>(edge, A, B, W, ia, iab).v, one, at);
    }
    const __m256d rise = j == 0 ? upto : _mm256_sub_pd(upto, below);
    const __m256d past = _mm256_cmp_pd(n, _mm256_set1_pd(j), _CMP_LT_OQ);
    f.share[j] = _mm256_andnot_pd(past, _mm256_mul_pd(rise, amp));
    below = upto;
  }
  for (int j = S; j < MAX_SAMPLES; ++j) f.share[j] = _mm256_setzero_pd();
}

// Forms the shares of cells k .. k + 3; false when a cell spreads over more than MAX_SAMPLES
// samples or beyond the column, over less than 2^-100 samples, collapses onto a sample's edge
// (its first sample after its last), or has a share below its first sample's lower edge: the
// scalar code takes those. The share below that edge is then 0 (share_below of an edge at or
// before the footprint's start), and is left out of the first share's difference (x - 0 is x).
// The edges are formed for as many samples as the widest of the four needs: 3, 4 or 6.
template <CellForm Form>
__attribute__((always_inline)) inline bool four_shares(const CellRow& c, const RowCells& row,
                                                       std::size_t k, FourShares& f) {
  const __m256d half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd();
  V4 r, amp, t0, A, B;
  footprint_cell<Lanes, Form>(c, row, k, r, amp, t0, A, B);
  const __m256d W = _mm256_add_pd(A.v, B.v);
  const __m256d hw = _mm256_mul_pd(W, half);
  const __m256d start = _mm256_sub_pd(t0.v, hw);
  const __m256d first = _mm256_floor_pd(_mm256_add_pd(start, half));
  const __m256d last = _mm256_ceil_pd(_mm256_sub_pd(_mm256_add_pd(t0.v, hw), half));
  const __m256d n = _mm256_sub_pd(last, first);
  __m256d ok = _mm256_and_pd(_mm256_cmp_pd(W, _mm256_set1_pd(0x1p-100), _CMP_GT_OQ),
                             _mm256_cmp_pd(n, _mm256_set1_pd(MAX_SAMPLES - 1), _CMP_LE_OQ));
  ok = _mm256_and_pd(ok, _mm256_cmp_pd(first, zero, _CMP_GE_OQ));
  ok = _mm256_and_pd(ok, _mm256_cmp_pd(n, zero, _CMP_GE_OQ));
  ok = _mm256_and_pd(
      ok, _mm256_cmp_pd(last, _mm256_set1_pd(static_cast<double>(c.nt) - 1), _CMP_LE_OQ));
  ok = _mm256_and_pd(
      ok, _mm256_cmp_pd(_mm256_sub_pd(_mm256_sub_pd(first, half), start), zero, _CMP_LE_OQ));
  if (_mm256_movemask_pd(ok) != 0xF) return false;
  _mm_store_si128(reinterpret_cast<__m128i*>(f.at), _mm256_cvtpd_epi32(first));
  const __m128i count = _mm256_cvtpd_epi32(n);
  _mm_store_si128(reinterpret_cast<__m128i*>(f.count), count);
  __m128i m = _mm_max_epi32(count, _mm_shuffle_epi32(count, 0x4E));
  m = _mm_max_epi32(m, _mm_shuffle_epi32(m, 0xB1));
  const int most = _mm_cvtsi128_si32(m);
  f.most = most;
  V4 ia, iab;
  footprint_reciprocals<Lanes>(A, B, ia, iab);
  if (most < 3)
    shares<3>(first, start, n, amp.v, A, B, V4{W}, ia, iab, f);
  else if (most < 4)
    shares<4>(first, start, n, amp.v, A, B, V4{W}, ia, iab, f);
  else
    shares<MAX_SAMPLES>(first, start, n, amp.v, A, B, V4{W}, ia, iab, f);
  f.first = first;
  f.last = last;
  return true;
}

// A share as the compiler must leave it: added into its sample on its own. (Merged into vector
// additions at a cell's first sample, the neighbouring cells' overlapping wide loads and stores
// of the column wait on one another: a load takes its data from an earlier store only at the
// same offset.)
inline double one_by_one(double share) {
  __asm__("" : "+x"(share));
  return share;
}

// Cell by cell, S shares each, sample by sample (zeros past a cell's last sample, which leave
// the samples they are added to as they are: the column holds no -0); a cell whose S samples
// would reach past the column's end adds its own samples only.
template <int S>
__attribute__((always_inline)) inline void add_shares(double* h, std::int32_t nt,
                                                      const FourShares& f) {
  alignas(32) double share[S][4];
  for (int j = 0; j < S; ++j) _mm256_store_pd(share[j], f.share[j]);
  for (int l = 0; l < 4; ++l) {
    double* const at = h + f.at[l];
    if (f.at[l] <= nt - S) {
      for (int j = 0; j < S; ++j) at[j] += one_by_one(share[j][l]);
    } else {
      for (int j = 0; j <= f.count[l]; ++j) at[j] += one_by_one(share[j][l]);
    }
  }
}

// The samples written, lo .. hi - 1, per lane until the end of the row.
struct Reach {
  // Nothing reached yet: low above high in every lane (whatever the column's length, which may
  // be 0 or less).
  __m256d low = _mm256_set1_pd(__builtin_inf()), high = _mm256_set1_pd(-__builtin_inf());
  void add(const FourShares& f) {
    low = _mm256_min_pd(low, f.first);
    high = _mm256_max_pd(high, f.last);
  }
  void span(std::int32_t* lo, std::int32_t* hi) const {
    alignas(32) double lows[4], highs[4];
    _mm256_store_pd(lows, low);
    _mm256_store_pd(highs, high);
    for (int l = 0; l < 4; ++l) {
      if (!(lows[l] <= highs[l])) continue;
      if (lows[l] < *lo) *lo = static_cast<std::int32_t>(lows[l]);
      if (highs[l] >= *hi) *hi = static_cast<std::int32_t>(highs[l]) + 1;
    }
  }
};

// Footprint cells, four at a time (see FourShares), added in cell order; the last one to three
// cells of the row, and any block that four_shares refuses, by the scalar code.
template <CellForm Form>
std::int32_t row_footprint(const CellRow& call, const RowCells& cells, bool& stop) {
  // Local copies: the column's stores cannot be taken for stores into them, so their fields stay
  // in registers.
  const CellRow c = call;
  const RowCells row = cells;
  std::int32_t result = 0;
  Reach reach;
  std::size_t k = 0;
  for (; k + 4 <= row.n && !stop; k += 4) {
    FourShares f;
    if (four_shares<Form>(c, row, k, f)) {
      reach.add(f);
      if (f.most < 3)
        add_shares<3>(c.h, c.nt, f);
      else if (f.most < 4)
        add_shares<4>(c.h, c.nt, f);
      else
        add_shares<MAX_SAMPLES>(c.h, c.nt, f);
    } else {
      const std::int32_t res = cell_row_scalar(c, row, k, 4, Form, stop);
      if (res != 0) result = res;
    }
  }
  reach.span(c.lo, c.hi);
  if (stop) return result;
  if (k < row.n) {
    const std::int32_t res = cell_row_scalar(c, row, k, row.n - k, Form, stop);
    if (res != 0) result = res;
  }
  return result;
}

// The time index's constants for a row of the point.
inline Time row_time(const CellRow& c) {
  return Time{_mm256_set1_pd(1000.0),
              _mm256_set1_pd(c.cp),
              _mm256_set1_pd(c.delay),
              _mm256_set1_pd(c.dt),
              _mm256_set1_pd(c.shift),
              _mm256_set1_pd(c.inv_cp),
              _mm256_set1_pd(c.inv_dt),
              _mm256_set1_pd(__builtin_fabs(c.delay)),
              _mm256_set1_pd(__builtin_fabs(c.inv_dt) * 0x1p-48),
              _mm_set1_epi32(c.nt),
              _mm_set1_epi32(-1)};
}

template <int V, CellForm Form>
std::int32_t gathered_quick(const CellRow& c, const RowCells& row, bool& stop) {
  const Time v = row_time(c);
  return c.quick ? row_gathered<V, true, Form>(v, c, row, stop)
                 : row_gathered<V, false, Form>(v, c, row, stop);
}

template <CellForm Form>
std::int32_t gathered_form(const CellRow& c, const RowCells& row, bool& stop) {
  switch (c.spectrum->vectors) {
    case 1:
      return gathered_quick<1, Form>(c, row, stop);
    case 2:
      return gathered_quick<2, Form>(c, row, stop);
    case 3:
      return gathered_quick<3, Form>(c, row, stop);
    case 4:
      return gathered_quick<4, Form>(c, row, stop);
    case 5:
      return gathered_quick<5, Form>(c, row, stop);
    case 6:
      return gathered_quick<6, Form>(c, row, stop);
    case 7:
      return gathered_quick<7, Form>(c, row, stop);
    default:
      return gathered_quick<8, Form>(c, row, stop);
  }
}

template <CellForm Form>
std::int32_t row_form(const CellRow& c, const RowCells& row, bool& stop) {
  const Time v = row_time(c);
  return c.quick ? row_vector<true, Form>(v, c, row, stop)
                 : row_vector<false, Form>(v, c, row, stop);
}

}  // namespace

std::int32_t cell_row_footprint_avx2(const CellRow& c, const RowCells& row, CellForm form,
                                     bool& stop) {
  switch (form) {
    case CellForm::Flat:
      return row_footprint<CellForm::Flat>(c, row, stop);
    case CellForm::FlatDelayed:
      return row_footprint<CellForm::FlatDelayed>(c, row, stop);
    case CellForm::CapConcave:
      return row_footprint<CellForm::CapConcave>(c, row, stop);
    case CellForm::CapConvex:
      return row_footprint<CellForm::CapConvex>(c, row, stop);
    case CellForm::ArcConcave:
      return row_footprint<CellForm::ArcConcave>(c, row, stop);
    case CellForm::ArcConvex:
      return row_footprint<CellForm::ArcConvex>(c, row, stop);
  }
  return 0;
}

std::int32_t cell_row_att_avx2(const CellRow& c, const RowCells& row, CellForm form, bool& stop) {
  switch (form) {
    case CellForm::Flat:
      return gathered_form<CellForm::Flat>(c, row, stop);
    case CellForm::FlatDelayed:
      return gathered_form<CellForm::FlatDelayed>(c, row, stop);
    case CellForm::CapConcave:
      return gathered_form<CellForm::CapConcave>(c, row, stop);
    case CellForm::CapConvex:
      return gathered_form<CellForm::CapConvex>(c, row, stop);
    case CellForm::ArcConcave:
      return gathered_form<CellForm::ArcConcave>(c, row, stop);
    case CellForm::ArcConvex:
      return gathered_form<CellForm::ArcConvex>(c, row, stop);
  }
  return 0;
}

std::int32_t cell_row_avx2(const CellRow& c, const RowCells& row, CellForm form, bool& stop) {
  switch (form) {
    case CellForm::Flat:
      return row_form<CellForm::Flat>(c, row, stop);
    case CellForm::FlatDelayed:
      return row_form<CellForm::FlatDelayed>(c, row, stop);
    case CellForm::CapConcave:
      return row_form<CellForm::CapConcave>(c, row, stop);
    case CellForm::CapConvex:
      return row_form<CellForm::CapConvex>(c, row, stop);
    case CellForm::ArcConcave:
      return row_form<CellForm::ArcConcave>(c, row, stop);
    case CellForm::ArcConvex:
      return row_form<CellForm::ArcConvex>(c, row, stop);
  }
  return 0;
}

}  // namespace vemba
#endif
