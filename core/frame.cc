/*
 * Turns bad arguments, out-of-bounds samples and interrupts into host errors, and creates the
 * output matrices. The argument checks and report_out_of_bounds() go through host_error(), which
 * builds the identifier from the text with error_kind(), so rewording a message can change its
 * identifier. Interrupts travel through two atomics shared by the whole library: on_interrupt() or
 * a pending host request sets running to 0, interrupted() lets the loops see it, and
 * InterruptGuard::finish() turns it into an error after the loops. A guard therefore has to exist
 * before the points run and be finished once they are done.
 */
#include "frame.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "console.h"
#include "memory.h"

namespace vemba {
namespace {

// One per plug-in library: 1 while a computation may go on.
std::atomic<int> running{1};

// The signals the guard takes over, in the order it installs and restores them.
constexpr int GUARDED[] = {SIGTERM, SIGABRT, SIGINT};

// The last of them that arrived while a guard was in place (0 for none).
std::atomic<int> caught{0};

}  // namespace

// Tests run from top to bottom and the first match wins, so a text holding both "input argument"
// and "thread" is nargin. "Argument 2 must be a double matrix!" matches no test and falls through
// to badArgument.
const char* error_kind(const char* text) {
  const std::string t = text;
  const auto has = [&](const char* part) { return t.find(part) != std::string::npos; };
  if (t.empty()) return "outOfBounds";
  // Compared whole, newline included: the same words without the newline would end as badArgument.
  if (t == "CTRL-C pressed!\n") return "interrupted";
  if (has("input argument")) return "nargin";
  if (has("output arg")) return "nargout";
  if (has("thread")) return "threads";
  if (has("written in place") || has("share its data")) return "inPlaceTarget";
  if (has("memory") || t.rfind("The result would need", 0) == 0) return "outOfMemory";
  if (has("wisdom") || has("FFT plans")) return "fftw";
  if (has("Unknown ") || has("Non-valid string") || has("not a valid string"))
    return "unknownOption";
  if (has("outside its window")) return "internal";
  return "badArgument";
}

void host_error(const char* text) {
  // The identifier vemba:<function>:<kind>, from the host's name of the running function.
  const char* name = mexFunctionName();
  // Without a function name the middle part is vemba as well, as in vemba:vemba:nargin.
  const std::string id =
      std::string("vemba:") + (name && *name ? name : "vemba") + ":" + error_kind(text);
  // An empty text goes as an empty format: a host that formats one prints an empty message then
  // (Octave's MEX interface drops the identifier of such an error; the native entries keep it).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-zero-length"
  if (!*text) mexErrMsgIdAndTxt(id.c_str(), "");
#pragma GCC diagnostic pop
  // The text is passed as data for "%s", so a percent sign in it is printed and not read as a
  // conversion.
  mexErrMsgIdAndTxt(id.c_str(), "%s", text);
  // A host's error exit does not return; should one return after all, end the call anyway.
  throw std::runtime_error(text);
}

void check_count(int nrhs, int nlhs, int lo, int hi, int max_out, const char* in_msg,
                 const char* out_msg) {
  // Two exact counts, not a range: with lo = 5 and hi = 7, a call with 6 inputs is refused.
  if (nrhs != lo && nrhs != hi) host_error(in_msg);
  if (nlhs > max_out) host_error(out_msg);
}

void check_double(const mxArray* a, int pos) {
  if (mxIsDouble(a) && !mxIsSparse(a)) return;
  const std::string msg = "Argument " + std::to_string(pos) + " must be a double matrix!";
  host_error(msg.c_str());
}

std::int32_t check_points(const mxArray* a, int pos, const char* msg) {
  check_double(a, pos);
  if (mxGetN(a) != 3) host_error(msg);
  // The point count is a 32-bit number; a point set beyond it could not be indexed.
  if (mxGetM(a) > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    host_error(msg);
  return static_cast<std::int32_t>(mxGetM(a));
}

// With n = 1 both shapes are the same 1 x 1 matrix; with n = 0 only 0 x 1 and 1 x 0 pass, and the
// pointer must then not be read.
const double* check_vector(const mxArray* a, int pos, std::size_t n, const char* msg) {
  check_double(a, pos);
  const std::size_t m = mxGetM(a), k = mxGetN(a);
  if (!((m == n && k == 1) || (m == 1 && k == n))) host_error(msg);
  return mxGetPr(a);
}

double check_scalar(const mxArray* a, int pos, const char* msg) {
  check_double(a, pos);
  if (mxGetM(a) != 1 || mxGetN(a) != 1) host_error(msg);
  return mxGetPr(a)[0];
}

// Only the element count is tested, so a 2 x 3 matrix serves six points in column order. With no =
// 1 the single value counts as shared, which reads the same element.
Delay check_delay(const mxArray* a, int pos, std::int32_t no, const char* msg) {
  check_double(a, pos);
  const std::size_t count = mxGetM(a) * mxGetN(a);
  if (count != 1 && count != static_cast<std::size_t>(no)) host_error(msg);
  Delay d;
  d.values = mxGetPr(a);
  d.per_point = count != 1;
  return d;
}

std::int32_t check_cpus(const mxArray* a, int pos, const char* scalar_msg, const char* min_msg) {
  const double value = check_scalar(a, pos, scalar_msg);
  // Infinity is no count of threads (and NaN truncates to 0).
  if (!std::isfinite(value)) host_error(min_msg);
  // Truncation comes before the test: 2.9 gives 2 threads, 0.9 gives 0 and is refused, and 1e12
  // saturates to 2147483647.
  const std::int32_t cpus = to_int32(value);
  if (cpus < 1) host_error(min_msg);
  return cpus;
}

int match_option(const mxArray* a, const char* const* keywords, int count,
                 std::size_t buffer_size) {
  // Only a text that fits the buffer can be copied whole; anything longer is no keyword.
  const std::size_t length = mxGetM(a) * mxGetN(a);
  // One byte is kept for the terminator: a buffer of 56 takes texts of up to 55 characters.
  if (length >= buffer_size) return -1;
  std::vector<char> buffer(buffer_size, '\0');
  mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
  // A keyword as long as the buffer or longer could only be compared past its end; none matches.
  for (int k = 0; k < count; ++k) {
    const std::size_t size = std::strlen(keywords[k]) + 1;
    // size counts the terminating NUL, so the comparison covers the end of the word too: "warning"
    // does not match "warn".
    if (size <= buffer.size() && std::memcmp(buffer.data(), keywords[k], size) == 0) return k;
  }
  return -1;
}

std::int32_t read_error_level(const mxArray* a, const char* not_string_msg,
                              const char* unknown_msg) {
  if (!mxIsChar(a)) host_error(not_string_msg);
  static const char* const keywords[] = {"ignore", "warn", "stop"};
  static const std::int32_t levels[] = {ERR_IGNORE, ERR_WARN, ERR_STOP};
  const int k = match_option(a, keywords, 3);
  if (k < 0) host_error(unknown_msg);
  // keywords and levels are parallel arrays, so an entry added to one needs its partner at the
  // same position in the other.
  return levels[k];
}

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. NaN goes to the lower limit, which is negative and so lies before the first sample.
std::int64_t sample_index(double rounded) {
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  if (std::isnan(rounded) || rounded <= lo) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= hi) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int64_t>(rounded);
}

// With nt = 100, index 100 gives 1 and index -3 gives -3. Meant for indices already found outside:
// index 50 would give -49. The subtraction is done in 64 bits, so it cannot wrap before the result
// is saturated.
std::int32_t out_of_bounds_offset(std::int64_t it, std::int32_t nt) {
  const std::int64_t offset = it < 0 ? it : it - nt + 1;
  if (offset > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (offset < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(offset);
}

std::int32_t to_int32(double x) {
  // Tested here because sample_index() would turn NaN into INT32_MIN instead of 0.
  if (std::isnan(x)) return 0;
  return static_cast<std::int32_t>(sample_index(std::trunc(x)));
}

std::int32_t read_sample_count(double nt, int pos) {
  // Truncated first, so 2147483647.5 still passes. NaN compares false and is read as 0, and
  // negative counts pass through, so the caller has to cope with both.
  if (std::trunc(nt) > std::numeric_limits<std::int32_t>::max())
    host_error(("Argument " + std::to_string(pos) +
                " must hold a number of samples NT of at most 2147483647!")
                   .c_str());
  return to_int32(nt);
}

void check_attenuation(double alpha, int pos) {
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(alpha >= 0 && alpha <= 1e6))
    host_error(("Argument " + std::to_string(pos) +
                " must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!")
                   .c_str());
}

void check_sampling_period(double dt, int pos) {
  // numeric_limits<double>::min() is the smallest positive normal double, not the most negative
  // value, so zero and negative periods fail here as well.
  if (!(dt >= std::numeric_limits<double>::min() && dt <= std::numeric_limits<double>::max()))
    host_error(("Argument " + std::to_string(pos) +
                " must hold a positive finite sampling period DT (not subnormal)!")
                   .c_str());
}

std::int32_t report_out_of_bounds(const char* message, std::int32_t offset, std::int32_t level) {
  if (level != ERR_WARN && level != ERR_PARALLEL_STOP && level != ERR_STOP) return level;
  char tail[64];
  std::snprintf(tail, sizeof tail, " (offset = %d samples)\n", offset);
  console_print(std::string(message) + tail);
  // The empty text is what error_kind() maps to outOfBounds. Workers run at ERR_PARALLEL_STOP and
  // so get past this line without raising a host error.
  if (level == ERR_STOP) host_error("");
  return level;
}

// Runs inside a signal handler, so it only stores to atomics: no printing, allocation or host
// calls belong here.
void on_interrupt(int signal) {
  caught.store(signal, std::memory_order_relaxed);
  running.store(0, std::memory_order_relaxed);
}

void raise_host_interrupt() {
  if (!host_interrupt_pending()) return;
  // Cleared before raising, since host_error() does not come back.
  host_interrupt_clear();
  host_error("CTRL-C pressed!\n");
}

bool interrupted() {
  if (running.load(std::memory_order_relaxed) == 0) return true;
  if (!host_interrupt_pending()) return false;
  // Latches the host's request, so later polls on any thread return at the first test. The request
  // itself stays pending until finish() clears it.
  running.store(0, std::memory_order_relaxed);
  return true;
}

GuardMessages named_guard_messages(const char* sigterm_fail_msg, const char* old_sigint_fail_msg) {
  return {{sigterm_fail_msg, "Couldn't register SIGABRT signal handler.\n",
           "Couldn't register SIGINT signal handler.\n"},
          {"Couldn't register old SIGTERM signal handler.\n",
           "Couldn't register old SIGABRT signal handler.\n", old_sigint_fail_msg}};
}

GuardMessages plain_guard_messages() {
  const char* plain = "Couldn't register signal handler.\n";
  return {{plain, plain, plain}, {"Couldn't register old signal handler.\n", plain, plain}};
}

InterruptGuard::InterruptGuard(const GuardMessages& messages) : messages_(messages) {
  for (int k = 0; k < 3; ++k) {
    previous_[k] = std::signal(GUARDED[k], on_interrupt);
    // The SIG_ERR kept in previous_ also tells restore() that there is no old handler to put back
    // for this signal.
    if (previous_[k] == SIG_ERR) console_print(messages_.install[k]);
  }
  caught.store(0, std::memory_order_relaxed);
  // The flag outlives a call: after an interrupted one it is still 0, and without this reset the
  // next computation would stop after its first point.
  running.store(1, std::memory_order_relaxed);
}

void InterruptGuard::restore() {
  // finish() and the destructor both come here; the second visit must not install the old handlers
  // again, as others may have been set since.
  if (restored_) return;
  restored_ = true;
  for (int k = 0; k < 3; ++k)
    if (previous_[k] == SIG_ERR || std::signal(GUARDED[k], previous_[k]) == SIG_ERR)
      console_print(messages_.restore[k]);
}

void InterruptGuard::pass_on() {
  // To the process, not this thread: a host may take its signals on a thread of its own.
  const int signal = caught.exchange(0, std::memory_order_relaxed);
  // Must follow restore(), or the signal would land in on_interrupt() again. The exchange above
  // empties caught, so the destructor does not send it a second time after finish().
  if (signal == SIGTERM || signal == SIGABRT) kill(getpid(), signal);
}

// Covers exits that skip finish(). It raises no host error, because it may run while another error
// is unwinding the stack.
InterruptGuard::~InterruptGuard() {
  restore();
  pass_on();
}

void InterruptGuard::finish() {
  restore();
  pass_on();
  if (running.load(std::memory_order_relaxed) == 0) {
    // A request left pending would be seen by the next call's interrupted() and stop that one too.
    if (host_interrupt_pending()) host_interrupt_clear();
    host_error("CTRL-C pressed!\n");
  }
}

OutputMatrix::OutputMatrix(mxArray** slot, std::int32_t rows, std::int32_t cols, Fill fill)
    : rows_(rows < 0 ? 0 : rows) {
  const mwSize n = cols < 0 ? 0 : cols;
  // Multiplied as doubles, so the size cannot wrap: 100000 x 50000 doubles are 4e10 bytes.
  // Negative dimensions have become 0 by now and give an empty matrix.
  check_memory(static_cast<double>(rows_) * static_cast<double>(n) * sizeof(double), "the result");
  *slot = fill == Fill::Host ? mxCreateDoubleMatrix(rows_, n, mxREAL)
                             : mxCreateUninitNumericMatrix(rows_, n, mxDOUBLE_CLASS, mxREAL);
  data_ = mxGetPr(*slot);
}

void write_error_value(int nlhs, mxArray* plhs[], std::int32_t err) {
  // With fewer outputs requested, plhs[1] is not touched, as the host need not have provided that
  // slot.
  if (nlhs != 2) return;
  plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
  mxGetPr(plhs[1])[0] = static_cast<double>(err);
}

}  // namespace vemba
