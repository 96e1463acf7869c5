// mtsumfftconv: for every column index, the sum over the pages of an M x N x L array of that
// column convolved with the page's kernel, formed through FFTW in the frequency domain on worker
// threads; returned as a new matrix (with the wisdom text on request) or added to a target.
#include <limits>

#include "columns.h"
#include "fft_conv.h"

namespace vemba {
namespace {

// This plug-in's planning rigor: estimate until a call asks for two outputs, measure from then
// on for as long as the plug-in stays loaded.
Rigor rigor = Rigor::Estimate;

constexpr const char* TOO_MANY_OUT = "Too many output arguments for mtsumfftconv!";
constexpr const char* NO_OUT_IN_PLACE =
    "No output arguments required for mtsumfftconv in in-place operating mode!";
constexpr const char* TOO_LARGE = "Argument 1 is too large!";

CallForm read_form(int nlhs, int nrhs, const mxArray* prhs[]) {
  if (nrhs < 3 || nrhs > 5) host_error("mtsumfftconv requires 3 to 5 input arguments!");
  CallForm f;
  if (read_short_form(nlhs, nrhs, prhs, TOO_MANY_OUT, NO_OUT_IN_PLACE, f)) return f;
  if (!mxIsChar(prhs[4])) host_error("Argument 5 do not seem to be in fftw wisdom string format!");
  read_wisdom(prhs[4], "The string in arg 5 do not seem to be in fftw wisdom format!", f);
  if (nlhs > 0) host_error(NO_OUT_IN_PLACE);
  return f;
}

// Argument 1: exactly three dimensions M x N x L, each a 32-bit count.
Pages read_pages(const mxArray* a) {
  if (mxGetNumberOfDimensions(a) != 3) host_error("Argument 1 should be a 3D Matrix\n");
  check_double(a, 1);
  const mwSize* dims = mxGetDimensions(a);
  for (int k = 0; k < 3; ++k)
    if (static_cast<std::uint64_t>(dims[k]) >
        static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      host_error(TOO_LARGE);
  Pages p;
  p.data = mxGetPr(a);
  p.rows = static_cast<std::int32_t>(dims[0]);
  p.cols = static_cast<std::int32_t>(dims[1]);
  p.count = static_cast<std::int32_t>(dims[2]);
  return p;
}

}  // namespace

void mtsumfftconv_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nlhs == 2) rigor = Rigor::Measure;
  const CallForm form = read_form(nlhs, nrhs, prhs);
  const Pages a = read_pages(prhs[0]);
  check_double(prhs[1], 2);
  if (mxGetN(prhs[1]) != static_cast<std::size_t>(a.count))
    host_error("3rd dimension of arg 1 must match the number of columns in arg 2\n");
  if (mxGetM(prhs[1]) > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    host_error("Argument 2 is too large!");
  const std::int32_t k = static_cast<std::int32_t>(mxGetM(prhs[1]));
  const std::int32_t cpus =
      check_cpus(prhs[2], 3, "Argument 3 must be a scalar!",
                 "Argument 3 must be larger or equal to 1 (min number of CPUs)!");
  const std::int32_t o =
      convolution_length(a.rows, k, "The convolution is too long (more than 2^31 - 1 rows)!");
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
    // Every column uses the same page kernels: their spectra are formed once, here.
    const auto kernels = kernel_spectra(plans, mxGetPr(prhs[1]), k, a.count);
    if (!kernels->ok()) host_error(WORK_ARRAYS_FAIL);
    threaded_columns(a.cols, cpus,
                     SumColumns(plans, a, kernels->get(), y, o,
                                form.in_place ? Accumulate::Add : Accumulate::Set),
                     {"mtsumfftconv: bailing out!\n",
                      "mtsumfftconv: thread for column %d -> %d bailing out!\n", WORK_ARRAYS_FAIL});
  }
  guard.finish();
}

}  // namespace vemba
