// The bin-by-bin products of the gathered attenuated spectra, two complex bins to a vector. This
// file alone is compiled for AVX2 (never with fused multiply-adds).
#include "att_bins.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace vemba {
namespace {

// (ar br - ai bi, ai br + ar bi) for the two bins of a and b: the scalar (ar bi + ai br), as the
// sum of two products is the same whichever comes first.
inline __m256d product(__m256d a, __m256d b) {
  const __m256d re = _mm256_mul_pd(a, _mm256_movedup_pd(b));
  const __m256d im = _mm256_mul_pd(_mm256_permute_pd(a, 0x5), _mm256_permute_pd(b, 0xF));
  return _mm256_addsub_pd(re, im);
}

// One bin the scalar way.
inline void product(const double* a, const double* b, double& re, double& im) {
  re = a[0] * b[0] - a[1] * b[1];
  im = a[0] * b[1] + a[1] * b[0];
}

}  // namespace

void bins_horner_avx2(double* sum, const double* c, const double* out, double inv, std::size_t n) {
  const __m256d scale = _mm256_set1_pd(inv);
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m256d t = _mm256_mul_pd(product(_mm256_loadu_pd(sum + 2 * i), _mm256_loadu_pd(c + 2 * i)),
                                    scale);
    _mm256_storeu_pd(sum + 2 * i, _mm256_add_pd(_mm256_loadu_pd(out + 2 * i), t));
  }
  for (; i < n; ++i) {
    double re, im;
    product(sum + 2 * i, c + 2 * i, re, im);
    sum[2 * i] = out[2 * i] + re * inv;
    sum[2 * i + 1] = out[2 * i + 1] + im * inv;
  }
}

void bins_times_avx2(double* a, const double* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2)
    _mm256_storeu_pd(a + 2 * i, product(_mm256_loadu_pd(a + 2 * i), _mm256_loadu_pd(b + 2 * i)));
  for (; i < n; ++i) {
    double re, im;
    product(a + 2 * i, b + 2 * i, re, im);
    a[2 * i] = re;
    a[2 * i + 1] = im;
  }
}

void bins_add_product_avx2(double* acc, const double* a, const double* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const __m256d p = product(_mm256_loadu_pd(a + 2 * i), _mm256_loadu_pd(b + 2 * i));
    _mm256_storeu_pd(acc + 2 * i, _mm256_add_pd(_mm256_loadu_pd(acc + 2 * i), p));
  }
  for (; i < n; ++i) {
    double re, im;
    product(a + 2 * i, b + 2 * i, re, im);
    acc[2 * i] = acc[2 * i] + re;
    acc[2 * i + 1] = acc[2 * i + 1] + im;
  }
}

}  // namespace vemba
#endif
