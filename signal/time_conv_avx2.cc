// The loops of the column convolution on four lanes per AVX2 register, eight registers per
// block. This file alone is compiled for AVX2 (never with fused multiply-adds); the kernel calls
// it only on processors that have AVX2. It uses nothing but the templates of time_conv_block.h
// and its own code, so that no function compiled here can stand in for one compiled for every
// processor.
#include "time_conv_block.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace vemba {
namespace {

struct Avx2 {
  using V = __m256d;
  static constexpr int width = 4;
  static __m256d zero() { return _mm256_setzero_pd(); }
  static __m256d set(double x) { return _mm256_set1_pd(x); }
  static __m256d load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, __m256d x) { _mm256_storeu_pd(p, x); }
  static __m256d add(__m256d x, __m256d y) { return _mm256_add_pd(x, y); }
  static __m256d sub(__m256d x, __m256d y) { return _mm256_sub_pd(x, y); }
  static __m256d mul(__m256d x, __m256d y) { return _mm256_mul_pd(x, y); }
  // The indexes first .. first + 3 as doubles (exact: they lie within the 32-bit range and a
  // block width beyond it) against 0 .. m - 1.
  static __m256d valid(std::int64_t first, std::int32_t m) {
    const __m256d i = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(first)),
                                    _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    return _mm256_and_pd(_mm256_cmp_pd(i, _mm256_setzero_pd(), _CMP_GE_OQ),
                         _mm256_cmp_pd(i, _mm256_set1_pd(static_cast<double>(m)), _CMP_LT_OQ));
  }
  static __m256d pick(__m256d mask, __m256d yes, __m256d no) {
    return _mm256_blendv_pd(no, yes, mask);
  }
};

}  // namespace

void conv_loops_avx2(const ConvJob& job) { conv_loops<Avx2, 8>(job); }

}  // namespace vemba
#endif
