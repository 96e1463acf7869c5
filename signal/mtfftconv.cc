// mtfftconv: the columns of a matrix convolved with a kernel through FFTW, on worker threads;
// returned as a new matrix (with the wisdom text on request) or written into a target in place.
#include "columns.h"
#include "fft_conv.h"

namespace vemba {
namespace {

// This plug-in's planning rigor: estimate until a call asks for two outputs, measure from then
// on for as long as the plug-in stays loaded.
Rigor rigor = Rigor::Estimate;

constexpr const char* TOO_MANY_OUT = "Too many output arguments for mtfftconv!";
constexpr const char* NO_OUT_IN_PLACE =
    "4th arg is not a fftw wisdom string and in-place mode is assumed. But then there should be "
    "no output args!";

CallForm read_form(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs < 3 || nrhs > 6) host_error("mtfftconv requires 3 to 6 input arguments!");
  CallForm f;
  if (read_short_form(nlhs, nrhs, prhs, TOO_MANY_OUT, NO_OUT_IN_PLACE, f)) return f;
  if (nrhs == 5) {
    if (!mxIsChar(prhs[4])) host_error("Argument 5 is not a valid string format!");
    if (!mode_prefix(read_text(prhs[4]), f.mode))
      read_wisdom(prhs[4], "Non-valid string in arg 5!", f);
  } else {
    if (!mxIsChar(prhs[5])) host_error("Argument 6 is not a valid string format!");
    if (!mode_prefix(read_text(prhs[5]), f.mode)) host_error("Non-valid string in arg 6!");
    if (!mxIsChar(prhs[4])) host_error("Argument 5 must be a string!");
    read_wisdom(prhs[4], "The string in 5th arg do not seem to be in a fftw wisdom format!", f);
  }
  if (nlhs > 0) host_error(NO_OUT_IN_PLACE);
  return f;
}

}  // namespace

void mtfftconv_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nlhs == 2) rigor = Rigor::Measure;
  const CallForm form = read_form(nlhs, nrhs, prhs);
  const Signals a = read_signals(prhs[0], 1, "Argument 1 is too large!");
  const Kernel b = read_kernel(
      prhs[1], 2, a.cols,
      "Argument 2 must be a vector or a matrix with the same number of columns as arg 1!",
      "Argument 2 is too large!");
  const std::int32_t cpus =
      check_cpus(prhs[2], 3, "Argument 3 must be a scalar!",
                 "Argument 3 must be larger or equal to 1 (min number of CPUs)!");
  const std::int32_t o = convolution_length(
      a.rows, b.length, "The convolution is too long (more than 2^31 - 1 rows)!");
  double* y;
  if (form.in_place) {
    y = read_target(prhs[3], 4, o, a.cols, "Wrong number of rows in argument 4!",
                    "Wrong number of columns in argument 4!", prhs, 2);
  } else {
    y = new_result(&plhs[0], o, a.cols);
  }

  InterruptGuard guard(plain_guard_messages());
  WisdomRequest wisdom;
  wisdom.import = form.import ? &form.wisdom : nullptr;
  wisdom.forget = form.forget;
  wisdom.give = nlhs == 2;
  const FftPlans plans(o, a.cols, rigor, wisdom);
  if (nlhs == 2) plhs[1] = mxCreateString(plans.wisdom().c_str());
  if (plans.length() > 0) {
    // A vector kernel's spectrum serves every column: formed once, here.
    std::unique_ptr<FftArray<Bin>> shared;
    if (!b.per_column) {
      shared = kernel_spectra(plans, b.data, b.length, 1);
      if (!shared->ok()) host_error(WORK_ARRAYS_FAIL);
    }
    threaded_columns(a.cols, cpus,
                     ConvColumns(plans, a, b, shared ? shared->get() : nullptr, y, o, form.mode),
                     {"mtfftconv: bailing out!\n",
                      "mtfftconv: thread for column %d -> %d bailing out!\n", WORK_ARRAYS_FAIL});
  }
  guard.finish();
}

}  // namespace vemba
