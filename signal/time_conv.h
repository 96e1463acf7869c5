// The column convolution of mtconv, in the time domain:
//
//   y[m] = sum over i of b[m - i] * a[i],   m = 0 .. M + K - 2,
//
// each product p = b[j] * a[i] formed and added as y[i + j] = p + y[i + j] (or subtracted,
// y[i + j] = y[i + j] - p), with i outer and j inner, so that y[m] takes its terms in increasing
// order of i. With "=" the column starts from zeros, with "+=" and "-=" from what it holds.
//
// The plain loop is that definition, the reference. The loops of time_conv_block.h give its bits
// exactly, many samples at a time, in AVX2 where the processor has it: blocks of output samples
// that take their terms together, or for short signals the plain loop's own order over many
// kernel samples at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conv_args.h"
#include "isa.h"
#include "time_conv_block.h"

namespace vemba {

// The doubles of the work array that conv_column needs for a signal column of m samples.
std::size_t conv_work_length(std::int32_t m);

// y (m + k - 1 samples, none when m + k - 1 <= 0) from the signal a (m samples) and the kernel b
// (k samples) with the mode, through the loops of isa (the loop chosen by the sizes unless
// named); work holds conv_work_length(m) doubles.
void conv_column(const double* a, std::int32_t m, const double* b, std::int32_t k, double* y,
                 Accumulate mode, double* work, Isa isa, ConvLoop loop = ConvLoop::Chosen);

// The same by the plain loop.
void conv_column_plain(const double* a, std::int32_t m, const double* b, std::int32_t k, double* y,
                       Accumulate mode);

}  // namespace vemba
