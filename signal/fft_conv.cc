/*
 * Convolves real columns by multiplying their spectra. An FftPlans object comes first, since it
 * fixes the transform length and makes both plans; kernel_spectra may then fill a table through
 * its work arrays, and the column functors run last. For a column, a functor pads and transforms
 * the signal, multiplies by the kernel's spectrum, transforms back and accumulates the result into
 * that column's stretch of the output. The functors keep a reference to the plans, which must
 * outlive them, while each functor copy has work arrays of its own.
 */
#include "fft_conv.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "fft_plan.h"

namespace vemba {
namespace {

fftw_complex* as_fftw(Bin* c) { return reinterpret_cast<fftw_complex*>(c); }

}  // namespace

// A replacement must return memory that fftw_free can release, because fft_free hands every
// non-null pointer to it.
FftAlloc fft_alloc = fftw_malloc;

void fft_free(void* p) {
  if (p) fftw_free(p);
}

// A power of two alone always lands below 2 * o, so odd factors from there up cannot win and the
// loops stop. For o = 11 the candidates include 16 (from 1), 12 (from 3), 14 (from 7) and 15, and
// 12 is returned.
std::int32_t transform_length(std::int32_t o) {
  if (o <= 1) return 1;
  const std::int64_t target = o;
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  // Every 7^d 5^c 3^b below the target, raised by powers of 2 to the first one at or above it.
  for (std::int64_t p7 = 1; p7 < 2 * target; p7 *= 7)
    for (std::int64_t p5 = p7; p5 < 2 * target; p5 *= 5)
      for (std::int64_t p3 = p5; p3 < 2 * target; p3 *= 3) {
        std::int64_t p = p3;
        while (p < target) p *= 2;
        best = std::min(best, p);
      }
  // For o = 2147483647 the best length is 2^31, one too many for the return type, so o itself
  // comes back.
  return best <= std::numeric_limits<std::int32_t>::max() ? static_cast<std::int32_t>(best) : o;
}

bool wisdom_format(const std::string& text) {
  return !text.empty() && text[0] == '(' && text.find("fftw_wisdom") != std::string::npos;
}

void read_wisdom(const mxArray* a, const char* msg, CallForm& f) {
  f.wisdom = read_text(a);
  if (!wisdom_format(f.wisdom)) host_error(msg);
  f.import = true;
}

bool read_short_form(int nlhs, int nrhs, const mxArray* const prhs[], const char* too_many_out,
                     const char* no_out_in_place, CallForm& f) {
  // Provisional: a fourth input that is text takes it back below, and with five or more inputs it
  // stays true although false is returned.
  f.in_place = nrhs > 3;
  if (nrhs == 3) {
    if (nlhs > 2) host_error(too_many_out);
  } else if (nrhs == 4 && mxIsChar(prhs[3])) {
    f.in_place = false;
    read_wisdom(prhs[3], "The string in arg 4 do not seem to be in fftw wisdom format!", f);
    if (nlhs > 2) host_error(too_many_out);
  } else if (nrhs == 4) {
    f.forget = true;
    if (nlhs > 0) host_error(no_out_in_place);
  } else {
    return false;
  }
  return true;
}

WorkArrays::WorkArrays(std::int32_t n)
    : r1(static_cast<std::size_t>(n)),
      r2(static_cast<std::size_t>(n)),
      r3(static_cast<std::size_t>(n)),
      c1(static_cast<std::size_t>(n / 2 + 1)),
      c2(static_cast<std::size_t>(n / 2 + 1)),
      c3(static_cast<std::size_t>(n / 2 + 1)) {}

bool WorkArrays::ok() const {
  return r1.ok() && r2.ok() && r3.ok() && c1.ok() && c2.ok() && c3.ok();
}

FftPlans::FftPlans(std::int32_t o, std::int32_t ncols, Rigor rigor, const WisdomRequest& wisdom,
                   Length length) {
  // When this is false the wisdom steps below still run, so an empty call can import, forget or
  // export.
  const bool compute = o > 0 && ncols > 0;
  if (compute) {
    n_ = length == Length::Exact ? o : transform_length(o);
    work_ = std::make_unique<WorkArrays>(n_);
    if (!work_->ok()) host_error(WORK_ARRAYS_FAIL);
  }
  // Held to the end of the constructor, because FFTW's planner and wisdom are process-wide state
  // that threads must not touch at the same time.
  PlannerHold hold;
  // FFTW keeps its wisdom as it was when an import fails.
  if (wisdom.import && !fftw_import_wisdom_from_string(wisdom.import->c_str()))
    host_error("Failed to load fftw wisdom!");
  // Forgetting wisdom leaves every plan made so far, the host's included, as it was.
  if (wisdom.forget) fftw_forget_wisdom();
  if (compute) {
    const unsigned flag = rigor == Rigor::Measure ? FFTW_MEASURE : FFTW_ESTIMATE;
    // Measuring overwrites the arrays planned on: the calling thread's, before any data is in.
    fftw_plan f = fftw_plan_dft_r2c_1d(n_, work_->r1.get(), as_fftw(work_->c1.get()), flag);
    fftw_plan b = fftw_plan_dft_c2r_1d(n_, as_fftw(work_->c3.get()), work_->r3.get(), flag);
    // One plan may exist without the other. It is destroyed here because the destructor does not
    // run for an object whose constructor never finished.
    if (!f || !b) {
      if (f) fftw_destroy_plan(f);
      if (b) fftw_destroy_plan(b);
      host_error("Failed to make the FFT plans!");
    }
    r2c_ = f;
    c2r_ = b;
  }
  if (wisdom.give) {
    char* text = fftw_export_wisdom_to_string();  // malloc'd by FFTW
    if (text) {
      wisdom_ = text;
      std::free(text);
    }
  }
}

FftPlans::~FftPlans() {
  // Destroying plans needs the planner hold as well; a call that made none returns without taking
  // it.
  if (!r2c_ && !c2r_) return;
  PlannerHold hold;
  if (r2c_) fftw_destroy_plan(static_cast<fftw_plan>(r2c_));
  if (c2r_) fftw_destroy_plan(static_cast<fftw_plan>(c2r_));
}

// Runs the plan on arrays other than those it was made on, which FFTW allows only if they are
// aligned alike and r and c stay distinct.
void FftPlans::forward(const double* r, Bin* c) const {
  // An out-of-place real-to-complex plan leaves its input as it was.
  fftw_execute_dft_r2c(static_cast<fftw_plan>(r2c_), const_cast<double*>(r), as_fftw(c));
}

void FftPlans::inverse(Bin* c, double* r) const {
  fftw_execute_dft_c2r(static_cast<fftw_plan>(c2r_), as_fftw(c), r);
}

void FftPlans::forward_padded(const double* x, std::int32_t m, double* r, Bin* c) const {
  // A sequence is longer than the transform only when the other one is empty (o = m - 1); the
  // convolution is zero then, whatever part of it is transformed.
  m = std::min(m, n_);
  // Copying into r also means x itself needs no special alignment. With M = 9, K = 3 and n = 12,
  // the signal gets 3 zeros and the kernel 9.
  std::copy_n(x, m, r);
  std::fill(r + m, r + n_, 0.0);
  forward(r, c);
}

// Both parts are computed before either is stored, so out may be the same array as x or h. With n
// = 4, (1, 2) times (3, 4) is (-5, 10), stored as (-1.25, 2.5).
void multiply_bins(const Bin* x, const Bin* h, Bin* out, std::int32_t bins, double n) {
  for (std::int32_t k = 0; k < bins; ++k) {
    const double re = x[k][0] * h[k][0] - x[k][1] * h[k][1];
    const double im = x[k][0] * h[k][1] + x[k][1] * h[k][0];
    out[k][0] = re / n;
    out[k][1] = im / n;
  }
}

void add_product_bins(const Bin* x, const Bin* h, Bin* out, std::int32_t bins, double n) {
  for (std::int32_t k = 0; k < bins; ++k) {
    const double re = x[k][0] * h[k][0] - x[k][1] * h[k][1];
    const double im = x[k][0] * h[k][1] + x[k][1] * h[k][0];
    out[k][0] = out[k][0] + re / n;
    out[k][1] = out[k][1] + im / n;
  }
}

// Needs plans that were really made, since it borrows r2 and c2 from their work arrays and
// overwrites them. With n = 12 there are 7 bins, so kernel 2 starts at bin 14 of the table.
std::unique_ptr<FftArray<Bin>> kernel_spectra(const FftPlans& plans, const double* b,
                                              std::int32_t k, std::int32_t count) {
  const std::size_t bins = static_cast<std::size_t>(plans.bins());
  auto table = std::make_unique<FftArray<Bin>>(static_cast<std::size_t>(count) * bins);
  if (!table->ok()) return table;
  WorkArrays& w = plans.work();
  for (std::int32_t d = 0; d < count; ++d) {
    // Formed in the work arrays, whose alignment the plans were made for, then copied out.
    plans.forward_padded(b + static_cast<std::size_t>(d) * static_cast<std::size_t>(k), k,
                         w.r2.get(), w.c2.get());
    std::memcpy(table->get() + static_cast<std::size_t>(d) * bins, w.c2.get(), bins * sizeof(Bin));
  }
  return table;
}

ConvColumns::ConvColumns(const FftPlans& plans, Signals a, Kernel b, const Bin* shared_kernel,
                         double* y, std::int32_t o, Accumulate mode)
    : plans_(plans), a_(a), b_(b), shared_kernel_(shared_kernel), y_(y), o_(o), mode_(mode) {}

// Delegating leaves work_ null, so two copies never share scratch memory, though they do share the
// plans, inputs and output.
ConvColumns::ConvColumns(const ConvColumns& other)
    : ConvColumns(other.plans_, other.a_, other.b_, other.shared_kernel_, other.y_, other.o_,
                  other.mode_) {}

bool ConvColumns::operator()(std::int32_t i) {
  // Arrays that failed to allocate are kept, so later columns of this copy also return false
  // without another try and without touching y.
  if (!work_) work_ = std::make_unique<WorkArrays>(plans_.length());
  if (!work_->ok()) return false;
  WorkArrays& w = *work_;
  plans_.forward_padded(a_.column(i), a_.rows, w.r1.get(), w.c1.get());
  const Bin* h = shared_kernel_;
  // No shared table means a kernel per column, transformed here into r2 and c2, which are
  // otherwise unused.
  if (!h) {
    plans_.forward_padded(b_.column(i), b_.length, w.r2.get(), w.c2.get());
    h = w.c2.get();
  }
  multiply_bins(w.c1.get(), h, w.c3.get(), plans_.bins(), plans_.length());
  plans_.inverse(w.c3.get(), w.r3.get());
  // Only the first o_ of the n samples are taken; the rest are padding. Columns lie o_ apart, so
  // threads working on different columns write to separate memory.
  accumulate(mode_, w.r3.get(), y_ + static_cast<std::size_t>(i) * static_cast<std::size_t>(o_),
             o_);
  return true;
}

SumColumns::SumColumns(const FftPlans& plans, Pages a, const Bin* kernels, double* y,
                       std::int32_t o, Accumulate mode)
    : plans_(plans), a_(a), kernels_(kernels), y_(y), o_(o), mode_(mode) {}

SumColumns::SumColumns(const SumColumns& other)
    : SumColumns(other.plans_, other.a_, other.kernels_, other.y_, other.o_, other.mode_) {}

bool SumColumns::operator()(std::int32_t i) {
  if (!work_) work_ = std::make_unique<WorkArrays>(plans_.length());
  if (!work_->ok()) return false;
  WorkArrays& w = *work_;
  const std::int32_t bins = plans_.bins();
  // The sum must start from zero, as c3 still holds what the previous column's inverse left there.
  // With no pages the result is a column of zeros.
  std::fill_n(&w.c3.get()[0][0], 2 * static_cast<std::size_t>(bins), 0.0);
  // The transform is linear, so summing spectra equals summing convolutions: L pages cost L
  // forward transforms and one inverse.
  for (std::int32_t d = 0; d < a_.count; ++d) {
    plans_.forward_padded(a_.column(d, i), a_.rows, w.r1.get(), w.c1.get());
    add_product_bins(w.c1.get(), kernels_ + static_cast<std::size_t>(d) * bins, w.c3.get(), bins,
                     plans_.length());
  }
  plans_.inverse(w.c3.get(), w.r3.get());
  accumulate(mode_, w.r3.get(), y_ + static_cast<std::size_t>(i) * static_cast<std::size_t>(o_),
             o_);
  return true;
}

}  // namespace vemba
