// The vector form of the exact rectangle's samples, four consecutive samples at a time in AVX2
// registers. This file alone is compiled for AVX2 (never with fused multiply-adds); RectSir calls
// it only on processors that have AVX2. It uses nothing but the data and templates of
// exact_rect.h and its own code, so that no function compiled here can stand in for one compiled
// for every processor.
#include "exact_rect.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include <cstddef>

namespace vemba {
namespace {

// Four doubles and the operations the formulas use on them.
struct V4 {
  __m256d v;
};
inline V4 operator+(V4 a, V4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline V4 operator-(V4 a, V4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline V4 operator*(V4 a, V4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline V4 operator/(V4 a, V4 b) { return {_mm256_div_pd(a.v, b.v)}; }

// Masks are all-one lanes where true; NaN compares false, as in the scalar code. max is the
// instruction's (the second operand where the comparison fails), as the scalar code's.
struct Lanes {
  using V = V4;
  using M = V4;
  static constexpr int width = 4;
  static V4 set(double x) { return {_mm256_set1_pd(x)}; }
  static V4 load(const double* p) { return {_mm256_loadu_pd(p)}; }
  static void store(double* p, V4 x) { _mm256_storeu_pd(p, x.v); }
  static V4 sqrt(V4 x) { return {_mm256_sqrt_pd(x.v)}; }
  static V4 abs(V4 x) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v)}; }
  static V4 max(V4 a, V4 b) { return {_mm256_max_pd(a.v, b.v)}; }
  static V4 less(V4 a, V4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
  static V4 less_equal(V4 a, V4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
  static V4 both(V4 a, V4 b) { return {_mm256_and_pd(a.v, b.v)}; }
  static bool any(V4 m) { return _mm256_movemask_pd(m.v) != 0; }
  static bool all(V4 m) { return _mm256_movemask_pd(m.v) == 0xF; }
  static V4 pick(V4 m, V4 yes, V4 no) { return {_mm256_blendv_pd(no.v, yes.v, m.v)}; }
  // psi - p for the sums p = d0, d0 + d1, (d0 + d1) + d2, ... of a block of four (j the first of
  // them, part unused), psi becoming the last.
  static V4 descend(V4& psi, V4&, V4 d, std::size_t) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d x =
        _mm256_add_pd(d.v, _mm256_blend_pd(_mm256_permute4x64_pd(d.v, 0x90), zero, 1));
    const __m256d y = _mm256_add_pd(d.v, _mm256_permute4x64_pd(x, 0x55));
    const __m256d z = _mm256_add_pd(d.v, _mm256_permute4x64_pd(y, 0xAA));
    const __m256d p =
        _mm256_blend_pd(_mm256_blend_pd(d.v, x, 0x2), _mm256_blend_pd(y, z, 0x8), 0xC);
    const __m256d out = _mm256_sub_pd(psi.v, p);
    psi.v = _mm256_permute4x64_pd(out, 0xFF);
    return {out};
  }
  static V4 flip(V4 x, V4 y) {
    return {_mm256_xor_pd(x.v, _mm256_and_pd(y.v, _mm256_set1_pd(-0.0)))};
  }
  static void split(V4 w, V4& e, V4& f) {
    __m256i bits =
        _mm256_add_epi64(_mm256_castpd_si256(w.v), _mm256_set1_epi64x(0x00095f6200000000ll));
    // The exponent field (at most 2047) as a double: 2^52 + field, less 2^52 + 1023.
    const __m256i field = _mm256_srli_epi64(bits, 52);
    const __m256d big =
        _mm256_castsi256_pd(_mm256_or_si256(field, _mm256_set1_epi64x(0x4330000000000000ll)));
    e.v = _mm256_sub_pd(big, _mm256_set1_pd(0x1p52 + 1023));
    bits = _mm256_add_epi64(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000fffffffffffffll)),
                            _mm256_set1_epi64x(0x3fe6a09e00000000ll));
    f.v = _mm256_castsi256_pd(bits);
  }
};

template <class F>
void four_at_a_time(const double* x, double* y, std::size_t n, const F& f) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) Lanes::store(y + i, f(Lanes::load(x + i)));
  if (i < n) {
    double in[4] = {0, 0, 0, 0}, out[4];
    for (std::size_t j = i; j < n; ++j) in[j - i] = x[j];
    Lanes::store(out, f(Lanes::load(in)));
    for (std::size_t j = i; j < n; ++j) y[j] = out[j - i];
  }
}

}  // namespace

void rect_chunk_avx2(const RectCorners& r, const double* B, int n, double scale, double* h) {
  rect_chunk<Lanes>(r, B, n, scale, h);
}

void exact_atan_avx2(const double* x, double* y, std::size_t n) {
  four_at_a_time(x, y, n, [](V4 v) { return atan_lanes<Lanes>(v); });
}

void exact_asinh_avx2(const double* x, double* y, std::size_t n) {
  four_at_a_time(x, y, n, [](V4 v) { return asinh_lanes<Lanes>(v); });
}

}  // namespace vemba

#endif
