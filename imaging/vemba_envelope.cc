// vemba_envelope: the envelope of every column of a matrix through its analytic signal, and its
// log compression to a dynamic range; the columns shared out among worker threads.
//
// The analytic signal of a real column x of N samples, X_k its DFT (k = 0 .. N-1), is the
// inverse DFT of X_k g_k, g_0 = 1, g_k = 2 for 0 < k < N/2, g_(N/2) = 1 (N even), g_k = 0
// above: the weighting of Octave's signal-package hilbert. Its real part is x itself. Its
// imaginary part y is the inverse real transform of the spectrum X_k multiplied by -j for
// 0 < k < N/2 and set to 0 at k = 0 and at k = N/2 (N even), divided by N: that transform adds
// the bins k and N - k of a Hermitian spectrum Z into 2 Re(Z_k w), w = e^(2 pi j k n / N), and
// 2 Re(-j X_k w) = Im(2 X_k w) is the imaginary part of the weighted bin; the bins 0 and N/2,
// real for a real x, add nothing to it. The transforms are of exactly N samples (FFTW takes any
// length): zero padding would change the column's periodic transform. For N = 1 and N = 2 every
// bin is k = 0 or k = N/2, so y is 0 and E is |x| (a column of one sample is not transformed).
//
// The envelope is sqrt(x*x + y*y) (not hypot): correctly rounded in every IEEE library, so the
// same bits on every host, and exact to rounding for magnitudes from about 1e-154 to 1e154, a
// range far wider than that of recorded or modelled signals. A complex X is taken as the analytic
// signal itself: sqrt(re*re + im*im), without a transform.
//
// The log compression needs the largest envelope sample of the whole matrix: each column's
// largest is kept as the column is done, their largest taken once every column is (exact in any
// order), and a second threaded pass over the columns compresses each in place. Every sample
// depends on its own column and that maximum alone, so the bits are the same for any number of
// threads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "columns.h"
#include "conv_args.h"
#include "fft_conv.h"
#include "memory.h"

namespace vemba {
namespace {

constexpr std::size_t INT32_LIMIT = std::numeric_limits<std::int32_t>::max();

const ColumnTexts TEXTS = {"vemba_envelope: bailing out!\n",
                           "vemba_envelope: thread for column %d -> %d bailing out!\n",
                           WORK_ARRAYS_FAIL};

inline double magnitude(double re, double im) { return std::sqrt(re * re + im * im); }

// One worker's column function: column i of X into column i of E, and E's largest sample of the
// column into top[i] when top is not null.
class EnvelopeColumns {
 public:
  // plans: the transforms of N samples for a real X of N >= 2 rows, else null (im holds the
  // imaginary parts of a complex X, or is null).
  EnvelopeColumns(const FftPlans* plans, const double* re, const double* im, std::int32_t rows,
                  double* e, double* top)
      : plans_(plans), re_(re), im_(im), rows_(rows), e_(e), top_(top) {}
  EnvelopeColumns(const EnvelopeColumns& o)
      : EnvelopeColumns(o.plans_, o.re_, o.im_, o.rows_, o.e_, o.top_) {}
  EnvelopeColumns& operator=(const EnvelopeColumns&) = delete;

  bool operator()(std::int32_t i) {
    const std::size_t offset = OutputMatrix::column_offset(i, rows_);
    const double* x = re_ + offset;
    double* e = e_ + offset;
    if (im_) {
      const double* q = im_ + offset;
      for (std::int32_t m = 0; m < rows_; ++m) e[m] = magnitude(x[m], q[m]);
    } else if (!plans_) {
      for (std::int32_t m = 0; m < rows_; ++m) e[m] = magnitude(x[m], 0.0);
    } else if (!analytic(x, e)) {
      return false;
    }
    if (top_) {
      // E is never negative; a NaN is passed over (every comparison with it is false).
      double t = 0;
      for (std::int32_t m = 0; m < rows_; ++m)
        if (e[m] > t) t = e[m];
      top_[i] = t;
    }
    return true;
  }

 private:
  // The envelope of the real column x of N >= 2 samples into e; false when the worker's work
  // arrays cannot be had.
  bool analytic(const double* x, double* e) {
    if (!work_) work_ = std::make_unique<Work>(rows_);
    if (!work_->r.ok() || !work_->c.ok()) return false;
    // The transforms run on arrays from fft_alloc, whose alignment the plans were made for.
    double* r = work_->r.get();
    Bin* c = work_->c.get();
    std::copy_n(x, rows_, r);
    plans_->forward(r, c);
    // -j X_k = Im X_k - j Re X_k for 0 < k < N/2, divided by N (FFTW's inverse is unscaled);
    // 0 at k = 0 and at k = N/2.
    const double n = rows_;
    const std::int32_t half = (rows_ + 1) / 2;  // the bins 0 < k < N/2 are 1 .. half - 1
    c[0][0] = 0;
    c[0][1] = 0;
    for (std::int32_t k = 1; k < half; ++k) {
      const double a = c[k][0], b = c[k][1];
      c[k][0] = b / n;
      c[k][1] = -a / n;
    }
    if (rows_ % 2 == 0) {
      c[rows_ / 2][0] = 0;
      c[rows_ / 2][1] = 0;
    }
    plans_->inverse(c, r);
    for (std::int32_t m = 0; m < rows_; ++m) e[m] = magnitude(x[m], r[m]);
    return true;
  }

  const FftPlans* plans_;
  const double* re_;
  const double* im_;
  std::int32_t rows_;
  double* e_;
  double* top_;
  // A worker's own arrays, made at its first column: the column and y (N samples), its
  // spectrum (N/2 + 1 bins).
  struct Work {
    explicit Work(std::int32_t n)
        : r(static_cast<std::size_t>(n)), c(static_cast<std::size_t>(n / 2 + 1)) {}
    FftArray<double> r;
    FftArray<Bin> c;
  };
  std::unique_ptr<Work> work_;
};

// The second pass: column i of E, in place, as 20 log10(E / top) clipped at -DR; every sample
// -DR when top is 0 (E all zeros). A NaN stays NaN (no comparison with it holds).
struct CompressColumns {
  double* e;
  std::int32_t rows;
  double top;
  double dr;

  bool operator()(std::int32_t i) {
    double* b = e + OutputMatrix::column_offset(i, rows);
    for (std::int32_t m = 0; m < rows; ++m) {
      const double v = top > 0 ? 20 * std::log10(b[m] / top) : (b[m] >= 0 ? -dr : b[m]);
      b[m] = v < -dr ? -dr : v;
    }
    return true;
  }
};

}  // namespace

void vemba_envelope_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 1 || nrhs > 3) host_error("vemba_envelope requires 1 to 3 input arguments!");
  if (nlhs > 1) host_error("vemba_envelope requires one output argument!");
  const mxArray* xa = prhs[0];
  check_double(xa, 1);
  if (mxGetNumberOfDimensions(xa) > 2) host_error("Argument 1 must be a matrix!");
  if (mxGetM(xa) > INT32_LIMIT || mxGetN(xa) > INT32_LIMIT)
    host_error("Argument 1 is too large!");
  const std::int32_t rows = static_cast<std::int32_t>(mxGetM(xa));
  const std::int32_t cols = static_cast<std::int32_t>(mxGetN(xa));
  std::int32_t cpus = 1;
  if (nrhs >= 2)
    cpus = check_cpus(prhs[1], 2, "Argument 2 must be a scalar!",
                      "Argument 2 must be larger or equal to 1 (min number of CPUs)!");
  const bool compress = nrhs == 3;
  double dr = 0;
  if (compress) {
    constexpr const char* DR_MSG = "Argument 3 must be a positive finite dynamic range in dB!";
    dr = check_scalar(prhs[2], 3, DR_MSG);
    if (!(dr > 0) || !std::isfinite(dr)) host_error(DR_MSG);
  }
  const double* re = mxGetPr(xa);
  const double* im = mxIsComplex(xa) ? mxGetPi(xa) : nullptr;

  // Every sample of every column is written.
  double* e = new_result(&plhs[0], rows, cols);
  InterruptGuard guard(plain_guard_messages());
  if (rows > 0 && cols > 0) {
    std::unique_ptr<FftPlans> plans;
    if (!im && rows >= 2) {
      // FFTW's planner aborts the host when it cannot have its buffers: refused before.
      if (!can_reserve(transform_bytes(rows))) host_error(WORK_ARRAYS_FAIL);
      plans = std::make_unique<FftPlans>(rows, cols, Rigor::Estimate, WisdomRequest{},
                                         Length::Exact);
    }
    std::unique_ptr<double[]> top;
    if (compress) {
      top.reset(new (std::nothrow) double[static_cast<std::size_t>(cols)]);
      if (!top) host_error(WORK_ARRAYS_FAIL);
    }
    threaded_columns(cols, cpus, EnvelopeColumns(plans.get(), re, im, rows, e, top.get()),
                     TEXTS);
    if (compress && !interrupted()) {
      double m = 0;
      for (std::int32_t i = 0; i < cols; ++i)
        if (top[static_cast<std::size_t>(i)] > m) m = top[static_cast<std::size_t>(i)];
      threaded_columns(cols, cpus, CompressColumns{e, rows, m, dr}, TEXTS);
    }
  }
  guard.finish();
}

}  // namespace vemba
