// mtcopy: a block of values written into a rectangular region of the caller's matrix, in place,
// the block's columns shared out among worker threads (always threads, even one).
#include <cmath>
#include <cstring>
#include <limits>

#include "columns.h"
#include "conv_args.h"

namespace vemba {
namespace {

// A 1-based inclusive range [first last] of rows or columns: the first index (0-based) and the
// count, from the elements as doubles.
struct Range {
  std::int64_t start;
  std::int64_t count;
};

// Truncated toward zero, NaN as 0, saturated to the 32-bit range (any value beyond it lies
// outside every matrix whose dimensions the loops can count).
std::int64_t truncated(double x) { return to_int32(x); }

struct RangeTexts {
  const char* pair;    // not two elements
  const char* first;   // the first element below 1
  const char* beyond;  // an element beyond the dimension
  const char* order;   // the last element below the first
};

Range read_range(const mxArray* r, int pos, std::int64_t dim, const RangeTexts& texts) {
  check_double(r, pos);
  if (mxGetNumberOfElements(r) != 2) host_error(texts.pair);
  const double first = mxGetPr(r)[0], last = mxGetPr(r)[1];
  if (truncated(first) < 1) host_error(texts.first);
  if (truncated(first) > dim || truncated(last) > dim) host_error(texts.beyond);
  // A last element below the first would be a count of no rows or fewer; a NaN is no index.
  if (!(last >= first)) host_error(texts.order);
  const Range range{static_cast<std::int64_t>(std::trunc(first - 1)),
                    static_cast<std::int64_t>(std::trunc((last - first) + 1))};
  // Both elements lie in 1 .. dim + 1 (exclusive), so the range ends within the dimension; held
  // here as well, since the copy writes through it.
  if (range.start < 0 || range.count < 1 || range.start + range.count > dim)
    host_error(texts.beyond);
  return range;
}

}  // namespace

void mtcopy_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  (void)plhs;
  if (nrhs != 5) host_error("mtcopy requires 5 input arguments!");
  if (nlhs > 0) host_error("Too many output arguments for mtcopy, none required!");
  double* target = writable_matrix(prhs[0], 1);
  constexpr std::size_t LIMIT = std::numeric_limits<std::int32_t>::max();
  if (mxGetM(prhs[0]) > LIMIT || mxGetN(prhs[0]) > LIMIT)
    host_error("Argument 1 has more than 2147483647 rows or columns!");
  const std::int64_t m1 = static_cast<std::int64_t>(mxGetM(prhs[0]));
  const std::int64_t n1 = static_cast<std::int64_t>(mxGetN(prhs[0]));
  const Range rows = read_range(
      prhs[1], 2, m1,
      {"Argument 2 must be a 2 element vector!", "1st element of argument 2 must be > 1!",
       "One element of argument 2 exceeds row dimension of arg 1!",
       "2nd element of argument 2 must not be smaller than the 1st!"});
  const Range cols = read_range(
      prhs[2], 3, n1,
      {"Argument 3 must be a 2 element vector!", "1st element of argument 3 must be > 1!",
       "One element of argument 3 exceeds colomn dimension of arg 1!",
       "2nd element of argument 3 must not be smaller than the 1st!"});
  check_double(prhs[3], 4);
  const std::size_t m4 = mxGetM(prhs[3]);
  if (m4 < static_cast<std::size_t>(rows.count))
    host_error("Argument 4 has not the number of rows as given by arg 2!");
  if (mxGetN(prhs[3]) != static_cast<std::size_t>(cols.count))
    host_error("Argument 4 has not the number of columns as given by arg 3!");
  // The workers would read what others write.
  if (shares_data(prhs[0], prhs[3])) refuse_shared_target(1);
  const std::int32_t cpus =
      check_cpus(prhs[4], 5, "Argument 5 must be a scalar!",
                 "Argument 5 must be larger or equal to 1 (min number of CPUs)!");
  check_own_data(prhs[0], 1);

  const double* source = mxGetPr(prhs[3]);
  const std::size_t bytes = static_cast<std::size_t>(rows.count) * sizeof(double);
  double* corner = target + static_cast<std::size_t>(cols.start) * static_cast<std::size_t>(m1) +
                   static_cast<std::size_t>(rows.start);
  const auto copy = [=](std::int32_t k) {
    const std::size_t col = static_cast<std::size_t>(k);
    std::memcpy(corner + col * static_cast<std::size_t>(m1), source + col * m4, bytes);
    return true;
  };
  InterruptGuard guard(plain_guard_messages());
  threaded_columns(static_cast<std::int32_t>(cols.count), cpus, copy,
                   ColumnTexts{nullptr, "mtcopy: thread for column %d -> %d bailing out!\n"});
  guard.finish();
}

}  // namespace vemba
