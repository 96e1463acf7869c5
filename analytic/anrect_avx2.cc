// The vector form of anrect's corner samples, four samples at a time in AVX2 registers. This file
// alone is compiled for AVX2 (never with fused multiply-adds); anrect calls it only on processors
// that have AVX2. It uses nothing but the data and templates of rect_closed.h and its own code, so
// that no function compiled here can stand in for one compiled for every processor.
#include "rect_closed.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace vemba {
namespace {

// Four doubles and the operations the corner's formulas use on them.
struct V4 {
  __m256d v;
};
inline V4 operator+(V4 a, V4 b) { return {_mm256_add_pd(a.v, b.v)}; }
inline V4 operator-(V4 a, V4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
inline V4 operator*(V4 a, V4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
inline V4 operator/(V4 a, V4 b) { return {_mm256_div_pd(a.v, b.v)}; }

// Masks are all-one lanes where true; NaN compares false, as in the scalar code.
struct Lanes {
  using V = V4;
  static V4 set(double x) { return {_mm256_set1_pd(x)}; }
  static V4 abs(V4 x) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), x.v)}; }
  static V4 sqrt(V4 x) { return {_mm256_sqrt_pd(x.v)}; }
  static V4 less(V4 a, V4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)}; }
  static V4 less_equal(V4 a, V4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ)}; }
  static V4 equal(V4 a, V4 b) { return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)}; }
  static V4 both(V4 a, V4 b) { return {_mm256_and_pd(a.v, b.v)}; }
  static bool any(V4 m) { return _mm256_movemask_pd(m.v) != 0; }
  static V4 pick(V4 m, V4 yes, V4 no) { return {_mm256_blendv_pd(no.v, yes.v, m.v)}; }
  static V4 head(V4 x) {
    return {_mm256_and_pd(x.v, _mm256_castsi256_pd(_mm256_set1_epi64x(
                                   static_cast<long long>(0xFFFFFFFF00000000ull))))};
  }
};

}  // namespace

void corner_avx2(const CornerSpan& c, std::int32_t from, std::int32_t to, double* h) {
  std::int32_t j = from;
  for (; j + 4 <= to; j += 4) {
    const V4 index = {_mm256_add_pd(_mm256_set1_pd(j), _mm256_setr_pd(0, 1, 2, 3))};
    const V4 sum = corner_lanes<Lanes>(c, index, {_mm256_loadu_pd(h + j)});
    _mm256_storeu_pd(h + j, sum.v);
  }
  corner_scalar(c, j, to, h);
}

}  // namespace vemba

#endif
