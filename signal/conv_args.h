// The arguments that the convolution plug-ins share: the signal matrix, the kernel, the in-place
// target and its mode. Each reader raises the caller's exact text when its test fails.
#pragma once

#include <cstdint>
#include <string>

#include "frame.h"

namespace vemba {

// How a result column reaches its target column: overwritten, added or subtracted.
enum class Accumulate { Set, Add, Subtract };

// Argument 1: M x N signals, one per column (only real parts are read).
struct Signals {
  const double* data = nullptr;
  std::int32_t rows = 0;  // M
  std::int32_t cols = 0;  // N
  const double* column(std::int32_t i) const {
    return data + static_cast<std::size_t>(i) * static_cast<std::size_t>(rows);
  }
};

// Argument 2: one kernel for every column (a vector: its row or its column count is 1), or a
// K x N matrix with one kernel column per signal column.
struct Kernel {
  const double* data = nullptr;
  std::int32_t length = 0;  // K
  bool per_column = false;
  const double* column(std::int32_t i) const {
    return per_column ? data + static_cast<std::size_t>(i) * static_cast<std::size_t>(length)
                      : data;
  }
};

// Refused when a dimension exceeds the 32-bit counts the loops use.
Signals read_signals(const mxArray* a, int pos, const char* too_large_msg);
Kernel read_kernel(const mxArray* b, int pos, std::int32_t ncols, const char* msg,
                   const char* too_large_msg);

// The length M + K - 1 of a full convolution (0 when M + K - 1 <= 0); too_large_msg when it
// exceeds the 32-bit range.
std::int32_t convolution_length(std::int32_t m, std::int32_t k, const char* too_large_msg);

// A matrix written in place (argument pos): a real, full double matrix, else "Argument <pos> must
// be a real double matrix!". Returns its data.
double* writable_matrix(const mxArray* y, int pos);

// The in-place target (argument pos): a real, full double matrix of rows x cols whose data do
// not overlap the data of the arguments it is computed from, and that holds data of its own
// (check_own_data), else the texts shown in the definition. Returns its data, written through
// by the plug-in. It is the call's last argument test.
double* read_target(const mxArray* y, int pos, std::int32_t rows, std::int32_t cols,
                    const char* rows_msg, const char* cols_msg,
                    const mxArray* const* sources, int nsources);

// A matrix written in place (argument pos) must hold data of its own (host_ownership), else
//   "Argument <pos> is written in place but shares its data with another variable, element or
//   array: Y(1) = Y(1) gives a variable data of its own!" or
//   "Argument <pos> is written in place but holds no variable's data (an expression or a slice):
//   the result would be lost!" or
//   "Argument <pos> is written in place but is an element of a cell or struct, not a variable:
//   pass a variable of its own!"
// Called after every other test of the call's arguments, before anything is written.
void check_own_data(const mxArray* y, int pos);

// A new rows x cols result in the output slot, created without clearing: for plug-ins that write
// every element of it (a call that stops early raises an error, and the host discards it).
double* new_result(mxArray** slot, std::int32_t rows, std::int32_t cols);

// True when the real data of a and b overlap (empty data overlap nothing).
bool shares_data(const mxArray* a, const mxArray* b);
// The refusal of a target that shares data with a source: it would be overwritten while it is
// still being read.
[[noreturn]] void refuse_shared_target(int pos);

// The whole text of a character array, as the C string the host copies out.
std::string read_text(const mxArray* a);

// "=", "+=" or "-=", matched against the whole text; false when it is none of them.
bool mode_exact(const std::string& text, Accumulate& mode);
// A text that begins with "=", "+=" or "-=" sets that mode; false when it begins with none.
bool mode_prefix(const std::string& text, Accumulate& mode);

// y[m] = r[m], y[m] = r[m] + y[m] or y[m] = y[m] - r[m] for m = 0 .. n - 1.
void accumulate(Accumulate mode, const double* r, double* y, std::int32_t n);

}  // namespace vemba
