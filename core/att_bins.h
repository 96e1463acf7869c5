// Spectra multiplied bin by bin in vectors (n bins, real and imaginary parts interleaved), with
// the operations of the plain loops of att_gather.cc in their order, so that both give the same
// bits: a complex product is (ar br - ai bi, ar bi + ai br). Defined only where the processor
// family has the vector unit; callers check the processor first. Declarations only: the vector
// file is compiled for its instruction set alone.
#pragma once

#include <cstddef>

namespace vemba {

// sum = out + (sum c) inv
void bins_horner_avx2(double* sum, const double* c, const double* out, double inv, std::size_t n);
// a = a b
void bins_times_avx2(double* a, const double* b, std::size_t n);
// acc = acc + a b
void bins_add_product_avx2(double* acc, const double* a, const double* b, std::size_t n);

}  // namespace vemba
