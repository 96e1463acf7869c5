// The vector form of the synthetic aperture sum: the readings of four candidate positions at a
// time in AVX2 registers, then their samples added in position order. This file alone is
// compiled for AVX2 (never with fused multiply-adds); the kernel calls it only on processors that
// have AVX2. It uses nothing but the data and templates of synthetic_form.h and its own code, so
// that no function compiled here can stand in for one compiled for every processor.
#include "synthetic.h"
#include "synthetic_form.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace vemba {
namespace {

// Four doubles and the operations the per-position formulas use on them.
struct V4 {
  __m256d v;
};
inline V4 operator+(V4 a, V4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline V4 operator-(V4 a, V4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline V4 operator*(V4 a, V4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline V4 operator/(V4 a, V4 b) { return {_mm256_div_pd(a.v, b.v)}; }

// Masks are all-one lanes where true; NaN compares false, as in the scalar code. Rounding is to
// the nearest integer with ties to even, as sample_round (which may differ only in the sign of a
// zero, and a zero never counts).
struct Lanes {
  using V = V4;
  using M = V4;
  static V4 set(double x) { return {_mm256_set1_pd(x)}; }
  static V4 load(const double* p) { return {_mm256_loadu_pd(p)}; }
  static V4 sqrt(V4 x) { return {_mm256_sqrt_pd(x.v)}; }
  // With dy = 0 the square root of dx * dx is |dx| exactly (in binary floating point, rounding to
  // nearest, as long as dx * dx neither underflows nor overflows): a line scan in the plane of its
  // points needs no square root here.
  static V4 lateral(V4 dx, V4 dy) {
    const __m256d size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), dx.v);
    const __m256d plain =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(dy.v, _mm256_setzero_pd(), _CMP_EQ_OQ),
                                    _mm256_cmp_pd(size, _mm256_set1_pd(0x1p-500), _CMP_GE_OQ)),
                      _mm256_cmp_pd(size, _mm256_set1_pd(0x1p500), _CMP_LE_OQ));
    if (_mm256_movemask_pd(plain) == 0xF) return {size};
    return {_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx.v, dx.v), _mm256_mul_pd(dy.v, dy.v)))};
  }
  static V4 round(V4 x) {
    return {_mm256_round_pd(x.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC)};
  }
  static V4 neg(V4 x) { return {_mm256_xor_pd(x.v, _mm256_set1_pd(-0.0))}; }
  static V4 less_equal(V4 a, V4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
  static V4 both(V4 a, V4 b) { return {_mm256_and_pd(a.v, b.v)}; }
  static V4 pick(V4 m, V4 yes, V4 no) { return {_mm256_blendv_pd(no.v, yes.v, m.v)}; }
};

}  // namespace

double synfoc_sum_avx2(const SynfocCall& c, const Candidates& cand, double x, double y, double z) {
  const PointTerms p = {c.a * 0.5, c.cp, c.dt, static_cast<double>(c.M) - 2};
  const V4 X = Lanes::set(x), Y = Lanes::set(y), Z = Lanes::set(z);
  const std::size_t n = cand.size();
  double s = 0;
  std::size_t k = 0;
  alignas(32) double w0[4], w1[4];
  alignas(16) std::int32_t i0[4], i1[4];
  for (; k + 4 <= n; k += 4) {
    const Reading<Lanes> r = read_lanes<Lanes>(
        p, X, Y, Z, Lanes::load(cand.x.data() + k), Lanes::load(cand.y.data() + k),
        Lanes::load(cand.z.data() + k), Lanes::load(cand.d.data() + k));
    int counts = _mm256_movemask_pd(r.counts.v);
    if (counts == 0) continue;
    // Lanes that do not count are read at sample 0 and never used.
    const __m256d k0 = _mm256_and_pd(r.k.v, r.counts.v), k1 = _mm256_and_pd(r.other.v, r.counts.v);
    _mm_store_si128(reinterpret_cast<__m128i*>(i0), _mm256_cvtpd_epi32(k0));
    _mm_store_si128(reinterpret_cast<__m128i*>(i1), _mm256_cvtpd_epi32(k1));
    _mm256_store_pd(w0, r.w0.v);
    _mm256_store_pd(w1, r.w1.v);
    for (; counts != 0; counts &= counts - 1) {
      const int l = __builtin_ctz(static_cast<unsigned>(counts));
      const double* A = c.bscan + cand.column[k + static_cast<std::size_t>(l)];
      s = s + w0[l] * A[i0[l]];
      s = s + w1[l] * A[i1[l]];
    }
    if ((k & ((1u << 16) - 1)) == 0 && interrupted()) return s;
  }
  return synfoc_sum_scalar(c, cand, k, n - k, x, y, z, s);
}

void synfoc_sum2_avx2(const SynfocCall& c, const Candidates& cand, const double* p1,
                      const double* p2, double& s1, double& s2) {
  const PointTerms p = {c.a * 0.5, c.cp, c.dt, static_cast<double>(c.M) - 2};
  const V4 X1 = Lanes::set(p1[0]), Y1 = Lanes::set(p1[1]), Z1 = Lanes::set(p1[2]);
  const V4 X2 = Lanes::set(p2[0]), Y2 = Lanes::set(p2[1]), Z2 = Lanes::set(p2[2]);
  const std::size_t n = cand.size();
  double a1 = 0, a2 = 0;
  std::size_t k = 0;
  alignas(32) double w0[8], w1[8];
  alignas(16) std::int32_t i0[8], i1[8];
  for (; k + 4 <= n; k += 4) {
    const V4 xj = Lanes::load(cand.x.data() + k), yj = Lanes::load(cand.y.data() + k);
    const V4 zj = Lanes::load(cand.z.data() + k), dj = Lanes::load(cand.d.data() + k);
    const Reading<Lanes> r = read_lanes<Lanes>(p, X1, Y1, Z1, xj, yj, zj, dj);
    const Reading<Lanes> q = read_lanes<Lanes>(p, X2, Y2, Z2, xj, yj, zj, dj);
    int c1 = _mm256_movemask_pd(r.counts.v), c2 = _mm256_movemask_pd(q.counts.v);
    if ((c1 | c2) == 0) continue;
    _mm_store_si128(reinterpret_cast<__m128i*>(i0),
                    _mm256_cvtpd_epi32(_mm256_and_pd(r.k.v, r.counts.v)));
    _mm_store_si128(reinterpret_cast<__m128i*>(i1),
                    _mm256_cvtpd_epi32(_mm256_and_pd(r.other.v, r.counts.v)));
    _mm_store_si128(reinterpret_cast<__m128i*>(i0 + 4),
                    _mm256_cvtpd_epi32(_mm256_and_pd(q.k.v, q.counts.v)));
    _mm_store_si128(reinterpret_cast<__m128i*>(i1 + 4),
                    _mm256_cvtpd_epi32(_mm256_and_pd(q.other.v, q.counts.v)));
    _mm256_store_pd(w0, r.w0.v);
    _mm256_store_pd(w1, r.w1.v);
    _mm256_store_pd(w0 + 4, q.w0.v);
    _mm256_store_pd(w1 + 4, q.w1.v);
    // The two points' sums are separate chains, each still in position order.
    for (int l = 0; l < 4; ++l) {
      const double* A = c.bscan + cand.column[k + static_cast<std::size_t>(l)];
      if (c1 & (1 << l)) {
        a1 = a1 + w0[l] * A[i0[l]];
        a1 = a1 + w1[l] * A[i1[l]];
      }
      if (c2 & (1 << l)) {
        a2 = a2 + w0[4 + l] * A[i0[4 + l]];
        a2 = a2 + w1[4 + l] * A[i1[4 + l]];
      }
    }
    if ((k & ((1u << 16) - 1)) == 0 && interrupted()) {
      s1 = a1, s2 = a2;
      return;
    }
  }
  s1 = synfoc_sum_scalar(c, cand, k, n - k, p1[0], p1[1], p1[2], a1);
  s2 = synfoc_sum_scalar(c, cand, k, n - k, p2[0], p2[1], p2[2], a2);
}

}  // namespace vemba

#endif
