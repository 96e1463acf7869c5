/*
 * Turns host arrays into checked signals, kernels, in-place targets and accumulation modes for
 * column-wise convolution, and applies a mode to a finished column. Sizes are compared with the
 * 32-bit limit before they are narrowed, and a refused argument ends in host_error, which the code
 * relies on not to return. The structs filled here hold pointers into the host's arrays rather
 * than copies, so they are valid only while those arrays live. A target written in place must pass
 * tests of type, size, overlap with its sources and ownership before its pointer is handed out.
 */
#include "conv_args.h"

#include <cstring>
#include <limits>
#include <vector>

#include "memory.h"

namespace vemba {
namespace {

constexpr std::size_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();

// The bytes a double matrix's real data occupy.
struct Extent {
  const char* first;
  const char* end;
  // Both ranges are half-open, so buffers that merely touch do not overlap: bytes 0 to 80 and 80
  // to 160 give 80 < 80, which is false.
  bool overlaps(const Extent& other) const {
    return first < other.end && other.first < end;
  }
};

// The byte count assumes 8-byte real elements, so the extent is right only for full double arrays.
Extent extent_of(const mxArray* a) {
  const char* first = reinterpret_cast<const char*>(mxGetPr(a));
  return {first, first + mxGetNumberOfElements(a) * sizeof(double)};
}

}  // namespace

Signals read_signals(const mxArray* a, int pos, const char* too_large_msg) {
  check_double(a, pos);
  if (mxGetM(a) > INT32_LIMIT || mxGetN(a) > INT32_LIMIT) host_error(too_large_msg);
  Signals s;
  s.data = mxGetPr(a);
  s.rows = static_cast<std::int32_t>(mxGetM(a));
  s.cols = static_cast<std::int32_t>(mxGetN(a));
  return s;
}

// Any kernel with a dimension of 1 is one vector shared by all columns, even a 1 x ncols row,
// which is not read as one sample per column. Otherwise column i of the kernel belongs to signal
// column i, and the column counts must agree.
Kernel read_kernel(const mxArray* b, int pos, std::int32_t ncols, const char* msg,
                   const char* too_large_msg) {
  check_double(b, pos);
  const std::size_t rows = mxGetM(b), cols = mxGetN(b);
  Kernel k;
  k.data = mxGetPr(b);
  if (rows == 1 || cols == 1) {
    // With one factor equal to 1 the product is just the other dimension, so it cannot wrap.
    if (rows * cols > INT32_LIMIT) host_error(too_large_msg);
    k.length = static_cast<std::int32_t>(rows * cols);
    return k;
  }
  if (cols != static_cast<std::size_t>(ncols)) host_error(msg);
  if (rows > INT32_LIMIT) host_error(too_large_msg);
  k.length = static_cast<std::int32_t>(rows);
  k.per_column = true;
  return k;
}

std::int32_t convolution_length(std::int32_t m, std::int32_t k, const char* too_large_msg) {
  // Added in 64 bits, since two 32-bit lengths can exceed the 32-bit range. Lengths 100 and 20
  // give 119; two empty inputs give -1, returned as 0.
  const std::int64_t o = static_cast<std::int64_t>(m) + k - 1;
  if (o > static_cast<std::int64_t>(INT32_LIMIT)) host_error(too_large_msg);
  return o > 0 ? static_cast<std::int32_t>(o) : 0;
}

double* writable_matrix(const mxArray* y, int pos) {
  // Only the real data of a full double matrix can be written in place; writing through any
  // other class would store doubles into storage laid out differently.
  if (!mxIsDouble(y) || mxIsSparse(y) || mxIsComplex(y)) {
    const std::string msg = "Argument " + std::to_string(pos) + " must be a real double matrix!";
    host_error(msg.c_str());
  }
  return mxGetPr(y);
}

double* read_target(const mxArray* y, int pos, std::int32_t rows, std::int32_t cols,
                    const char* rows_msg, const char* cols_msg,
                    const mxArray* const* sources, int nsources) {
  // The type test comes first because the overlap test below measures the target in doubles.
  writable_matrix(y, pos);
  if (mxGetM(y) != static_cast<std::size_t>(rows)) host_error(rows_msg);
  if (mxGetN(y) != static_cast<std::size_t>(cols)) host_error(cols_msg);
  for (int s = 0; s < nsources; ++s)
    if (shares_data(y, sources[s])) refuse_shared_target(pos);
  check_own_data(y, pos);
  return mxGetPr(y);
}

void check_own_data(const mxArray* y, int pos) {
  const std::string arg = "Argument " + std::to_string(pos);
  switch (host_ownership(y)) {
    case Ownership::Own:
      return;
    case Ownership::Shared:
      host_error((arg + " is written in place but shares its data with another variable, element"
                        " or array: Y(1) = Y(1) gives a variable data of its own!")
                     .c_str());
    case Ownership::Temporary:
      host_error((arg + " is written in place but holds no variable's data (an expression or a"
                        " slice): the result would be lost!")
                     .c_str());
    case Ownership::Element:
      host_error((arg + " is written in place but is an element of a cell or struct, not a"
                        " variable: pass a variable of its own!")
                     .c_str());
  }
}

// The caller must write every element, as the contents start indeterminate. Negative dimensions
// count as 0, and the byte count is formed in double so that a huge product cannot wrap past the
// memory check.
double* new_result(mxArray** slot, std::int32_t rows, std::int32_t cols) {
  // Clearing a large result would cost a pass over it on the calling thread; left uncleared, its
  // pages are first touched by the workers that write them.
  check_memory(static_cast<double>(rows < 0 ? 0 : rows) * static_cast<double>(cols < 0 ? 0 : cols) *
                   sizeof(double),
               "the result");
  *slot = mxCreateUninitNumericMatrix(rows < 0 ? 0 : rows, cols < 0 ? 0 : cols, mxDOUBLE_CLASS,
                                      mxREAL);
  return mxGetPr(*slot);
}

bool shares_data(const mxArray* a, const mxArray* b) {
  return extent_of(a).overlaps(extent_of(b));
}

void refuse_shared_target(int pos) {
  const std::string msg = "Argument " + std::to_string(pos) +
                          " must not share its data with the arguments it is computed from!";
  host_error(msg.c_str());
}

std::string read_text(const mxArray* a) {
  // One element more than the text leaves room for the terminator; the string returned ends at the
  // first zero character.
  std::vector<char> buffer(mxGetNumberOfElements(a) + 1, '\0');
  mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
  return std::string(buffer.data());
}

// The whole text must match; on false, mode keeps its former value.
bool mode_exact(const std::string& text, Accumulate& mode) {
  if (text == "=") mode = Accumulate::Set;
  else if (text == "+=") mode = Accumulate::Add;
  else if (text == "-=") mode = Accumulate::Subtract;
  else return false;
  return true;
}

// Only the start of the text is tested, so "+=abc" selects Add, while a lone "+" matches nothing
// and leaves mode unchanged.
bool mode_prefix(const std::string& text, Accumulate& mode) {
  if (text.compare(0, 1, "=") == 0) mode = Accumulate::Set;
  else if (text.compare(0, 2, "+=") == 0) mode = Accumulate::Add;
  else if (text.compare(0, 2, "-=") == 0) mode = Accumulate::Subtract;
  else return false;
  return true;
}

void accumulate(Accumulate mode, const double* r, double* y, std::int32_t n) {
  switch (mode) {
    case Accumulate::Set:
      // The copy needs r and y not to overlap and n not to be negative, since a negative n would
      // turn into a huge size_t.
      std::memcpy(y, r, static_cast<std::size_t>(n) * sizeof(double));
      break;
    case Accumulate::Add:
      for (std::int32_t m = 0; m < n; ++m) y[m] = r[m] + y[m];
      break;
    case Accumulate::Subtract:
      for (std::int32_t m = 0; m < n; ++m) y[m] = y[m] - r[m];
      break;
  }
}

}  // namespace vemba
