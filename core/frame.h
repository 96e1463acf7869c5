// The plug-in frame: what every entry does around its computation.
//
// An entry tests its arguments in argument order (the check_* functions, each raising the text it
// is given), reads the error-level option, creates its outputs, and hands the frame the number of
// points and a per-point function. The frame installs the interrupt guard, runs the points (in
// order on the calling thread, or on worker threads: harness.h), restores the signal handlers and
// raises "CTRL-C pressed!\n" when an interrupt arrived.
#pragma once

#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "host.h"

namespace vemba {

// Result of a per-point computation: 0, or the level of its last out-of-bounds report.
enum ErrorLevel : std::int32_t {
  ERR_NONE = 0,
  ERR_STOP = -1,
  ERR_WARN = -2,
  ERR_IGNORE = -3,
  ERR_PARALLEL_STOP = -4,  // ERR_STOP inside a worker thread: report, stop the slice, raise later
};

// Raises a host error with the text; never returns.
[[noreturn]] void host_error(const char* text);
// The kind of an error text, the last part of its identifier vemba:<function>:<kind>:
//   nargin        a wrong count of input arguments ("... requires N input arguments!")
//   nargout       too many output arguments
//   badArgument   an argument of the wrong class, size or value ("Argument N must ...")
//   unknownOption an option text that is not one of its choices ("Unknown focusing method!")
//   inPlaceTarget an in-place target that cannot be written (one that shares its data, holds no
//                 variable's data or is an element of a cell or struct)
//   outOfBounds   the "stop" error level's error of no text, after its printed report
//   interrupted   Ctrl-C ("CTRL-C pressed!")
//   outOfMemory   a result or work space larger than the machine's memory
//   threads       a worker thread that could not be started or joined
//   fftw          FFTW wisdom that cannot be read, plans that cannot be made
//   internal      a check of the toolbox's own that failed ("An echo fell outside its window!")
const char* error_kind(const char* text);

// --- Argument tests. Each raises its message (given by the caller, exact per plug-in) when the
// test fails. pos is the 1-based argument number, used by the class test.

// nrhs must be lo or hi; then nlhs must be at most max_out.
void check_count(int nrhs, int nlhs, int lo, int hi, int max_out, const char* in_msg,
                 const char* out_msg);
// Numbers are read from full double matrices only; anything else (another numeric class, logical,
// char, sparse, cell, struct) is refused with "Argument <pos> must be a double matrix!" before its
// shape is tested. Only the real part of a complex matrix is read.
void check_double(const mxArray* a, int pos);
// An n x 3 matrix of points; returns n.
std::int32_t check_points(const mxArray* a, int pos, const char* msg);
// rows = n and columns = 1, or rows = 1 and columns = n; returns the data.
const double* check_vector(const mxArray* a, int pos, std::size_t n, const char* msg);
// Exactly one element; returns it.
double check_scalar(const mxArray* a, int pos, const char* msg);

// A delay argument: one value for every point, or one per point.
struct Delay {
  const double* values = nullptr;
  bool per_point = false;
  double operator[](std::int32_t i) const { return per_point ? values[i] : values[0]; }
};
Delay check_delay(const mxArray* a, int pos, std::int32_t no, const char* msg);

// The CPU argument of a threaded plug-in: one element whose value, truncated toward zero, is at
// least 1.
std::int32_t check_cpus(const mxArray* a, int pos, const char* scalar_msg, const char* min_msg);

// The size of the buffer an option text is copied into, unless a plug-in names its own.
constexpr std::size_t OPTION_BUFFER = 56;

// An option string matched against keywords, case-sensitively, as the C string the host copies
// out (so the match ends at a NUL inside the text); returns the index of the match or -1. The
// text is copied into a buffer of buffer_size bytes; texts of buffer_size characters or more do
// not fit it and never match.
int match_option(const mxArray* a, const char* const* keywords, int count,
                 std::size_t buffer_size = OPTION_BUFFER);
// "ignore", "warn" or "stop"; not_string_msg when the argument is no character array, unknown_msg
// when no keyword matches.
std::int32_t read_error_level(const mxArray* a, const char* not_string_msg,
                              const char* unknown_msg);

// --- Numbers.

// Nearest integer of x, ties to the even neighbour (2.5 gives 2, -1.5 gives -2); NaN stays NaN.
inline double sample_round(double x) {
  // Adding and removing 2^52 leaves an integer, rounded to nearest with ties to even; beyond
  // 2^52 every double is an integer already.
  constexpr double two52 = 4503599627370496.0;
  if (!(std::fabs(x) < two52)) return x;
  const double magic = std::copysign(two52, x);
  return (x + magic) - magic;
}
// A rounded time index as a 64-bit integer: NaN and values beyond the 32-bit range saturate to
// INT32_MIN or INT32_MAX, so they land out of bounds and never overflow a conversion.
std::int64_t sample_index(double rounded);
// The number of samples an index lies outside 0 .. nt - 1: it itself when negative, it - nt + 1
// past the end; saturated to the 32-bit range.
std::int32_t out_of_bounds_offset(std::int64_t it, std::int32_t nt);
// The 32-bit sample count of a double: truncated toward zero, NaN gives 0, saturated.
std::int32_t to_int32(double x);

// The checks of the sampling and the medium that the plug-ins share, at argument pos:
// a number of samples NT read as to_int32 does, but one above 2147483647 (Inf too) refused,
//   "Argument <pos> must hold a number of samples NT of at most 2147483647!";
std::int32_t read_sample_count(double nt, int pos);
// an attenuation ALPHA from 0 to 1e6 dB/(cm MHz) (a negative one, NaN or Inf refused),
//   "Argument <pos> must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!";
void check_attenuation(double alpha, int pos);
// a sampling period DT that is positive, finite and not subnormal (where the plug-in divides by
// it), "Argument <pos> must hold a positive finite sampling period DT (not subnormal)!".
void check_sampling_period(double dt, int pos);

// Prints message and " (offset = %d samples)\n" at ERR_WARN and ERR_PARALLEL_STOP, prints and
// raises an empty error at ERR_STOP, prints nothing otherwise; returns level.
std::int32_t report_out_of_bounds(const char* message, std::int32_t offset, std::int32_t level);

// --- Interrupts.

// Sets the running flag to 0; the handler installed by the guard.
void on_interrupt(int signal);
// Plug-ins without an interrupt guard: when the host asked for an interrupt (its Ctrl-C), clears
// the request and raises "CTRL-C pressed!\n".
void raise_host_interrupt();
// True once an interrupt has been asked for during this call, by a signal or by the host. Cheap;
// safe from worker threads; the loops poll it after each point and inside long inner loops.
bool interrupted();

// What the guard prints when the old SIGINT handler cannot be put back (most plug-ins).
constexpr const char* OLD_SIGINT_FAIL = "Couldn't register old SIGINT signal handler.\n";

// The texts the guard prints when a handler cannot be installed (install) or put back (restore),
// for SIGTERM, SIGABRT and SIGINT in this order.
struct GuardMessages {
  const char* install[3];
  const char* restore[3];
};

// The texts of the plug-ins that name each signal: the SIGTERM installation text and the old
// SIGINT text vary between them.
GuardMessages named_guard_messages(const char* sigterm_fail_msg,
                                   const char* old_sigint_fail_msg = OLD_SIGINT_FAIL);

// The texts of the plug-ins that name no signal (the image reconstruction and the utilities):
// "Couldn't register signal handler.\n" everywhere except the old SIGTERM handler's
// "Couldn't register old signal handler.\n".
GuardMessages plain_guard_messages();

// Installs on_interrupt for SIGTERM, SIGABRT and SIGINT and sets the running flag; restores the
// previous handlers when finished or destroyed, so that error exits restore them too. Any of the
// three ends the computation; a SIGTERM or SIGABRT is then raised again once the previous
// handlers are back, so that the process ends (or goes on) as it would have without the call,
// and only a SIGINT (or the host's interrupt request) ends the call with "CTRL-C pressed!\n".
class InterruptGuard {
 public:
  explicit InterruptGuard(const GuardMessages& messages);
  explicit InterruptGuard(const char* sigterm_fail_msg,
                          const char* old_sigint_fail_msg = OLD_SIGINT_FAIL)
      : InterruptGuard(named_guard_messages(sigterm_fail_msg, old_sigint_fail_msg)) {}
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;
  // Restores the handlers and passes on a SIGTERM or SIGABRT, then raises "CTRL-C pressed!\n"
  // if an interrupt arrived.
  void finish();

 private:
  void restore();
  // Raises again the SIGTERM or SIGABRT that arrived during the call, if one did.
  void pass_on();
  using Handler = void (*)(int);
  Handler previous_[3];
  GuardMessages messages_;
  bool restored_ = false;
};

// --- Outputs.

// Column-major output matrix of rows x cols doubles, created into a host output slot. Column
// offsets are 64-bit. Cleared by the host, or, with Fill::ByColumns, left for the plug-in to
// clear column by column where it computes them (on the workers, in parallel, instead of a pass
// over the whole on the calling thread); every successful call must then write every column.
class OutputMatrix {
 public:
  enum class Fill { Host, ByColumns };
  OutputMatrix(mxArray** slot, std::int32_t rows, std::int32_t cols, Fill fill = Fill::Host);
  double* column(std::int32_t i) const { return data_ + column_offset(i, rows_); }
  static std::size_t column_offset(std::int32_t i, std::int32_t rows) {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(rows);
  }

 private:
  double* data_;
  std::int32_t rows_;
};

// The optional second output: a 1 x 1 matrix with the kept error value, when nlhs is 2.
void write_error_value(int nlhs, mxArray* plhs[], std::int32_t err);

// The serial observation loop: point(i, level) for i = 0 .. no - 1 in order, keeping the last
// non-zero result; leaves the loop after the point in progress when interrupted.
template <class PointFn>
std::int32_t serial_points(std::int32_t no, std::int32_t level, PointFn&& point) {
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < no; ++i) {
    const std::int32_t r = point(i, level);
    if (r != 0) kept = r;
    if (interrupted()) break;
  }
  return kept;
}

}  // namespace vemba
