// mtconv: full convolutions of the columns of a matrix with one kernel, or with a kernel per
// column, in the time domain; returned as a new matrix or written into the caller's matrix
// ("=", "+=", "-="); the columns shared out among worker threads.
#include <new>
#include <vector>

#include "columns.h"
#include "conv_args.h"
#include "time_conv.h"

namespace vemba {
namespace {

// One worker's column function: column i of the signals with its kernel into column i of Y.
struct ConvColumns {
  Signals a;
  Kernel b;
  double* y;
  std::int32_t len;  // M + K - 1
  Accumulate mode;
  Isa isa;
  std::vector<double> work;  // the padded signal column, the worker's own

  bool operator()(std::int32_t i) {
    if (work.empty()) {
      try {
        work.resize(conv_work_length(a.rows));
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    conv_column(a.column(i), a.rows, b.column(i), b.length, y + OutputMatrix::column_offset(i, len),
                mode, work.data(), isa);
    return true;
  }
};

}  // namespace

void mtconv_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 3 || nrhs > 5) host_error("mtconv requires 3 to 5 input arguments!");
  const bool in_place = nrhs > 3;
  if (!in_place && nlhs > 1) host_error("Too many output arguments for mtconv!");
  Accumulate mode = Accumulate::Set;
  if (in_place) {
    if (nlhs > 0) host_error("No output arguments required for mtconv in in-place operating mode!");
    if (mxIsChar(prhs[3])) host_error("Arg 4 must be a matrix (not a string)");
    // A fifth argument that is no text leaves the mode at "=".
    if (nrhs == 5 && mxIsChar(prhs[4]) && !mode_exact(read_text(prhs[4]), mode))
      host_error("Non-valid string in arg 5!");
  }
  const Signals a =
      read_signals(prhs[0], 1, "Argument 1 has more than 2147483647 rows or columns!");
  const Kernel b = read_kernel(
      prhs[1], 2, a.cols,
      "Argument 2 must be a vector or a matrix with the same number of columns as arg 1!",
      "Argument 2 has more than 2147483647 samples per kernel!");
  const std::int32_t cpus =
      check_cpus(prhs[2], 3, "Argument 3 must be a scalar!",
                 "Argument 3 must be larger or equal to 1 (min number of CPUs)!");
  const std::int32_t len = convolution_length(
      a.rows, b.length, "The convolutions would be longer than 2147483647 samples!");

  double* y;
  if (in_place) {
    y = read_target(prhs[3], 4, len, a.cols, "Wrong number of rows in argument 4!",
                    "Wrong number of columns in argument 4!", prhs, 2);
  } else {
    // Every sample of every column is written (the columns start from zeros).
    y = new_result(&plhs[0], len, a.cols);
  }

  InterruptGuard guard(plain_guard_messages());
  threaded_columns(
      a.cols, cpus, ConvColumns{a, b, y, len, mode, best_isa(), {}},
      ColumnTexts{"mtconv: bailing out!\n", "mtconv: thread for column %d -> %d bailing out!\n"});
  guard.finish();
}

}  // namespace vemba
