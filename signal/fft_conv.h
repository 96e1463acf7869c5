// Full linear convolution of columns through FFTW: what mtfftconv and mtsumfftconv share.
//
// A column a of M samples convolved with a kernel b of K samples has o = M + K - 1 samples. Both
// are zero-padded to a transform length n >= o (transform_length), transformed from real to
// complex (n/2 + 1 bins), multiplied bin by bin with each product divided by n (the only
// normalisation), and transformed back; the first o samples are the convolution, since a
// circular convolution of n samples holds no wrapped term when the linear one fits in n.
// mtsumfftconv adds the products of its L pages in the frequency domain and transforms each
// output column back once.
//
// The plans are made once per call on the calling thread, under the planner hold (fft_plan.h),
// and every thread executes them on work arrays of its own. Kernel spectra that serve every
// column (a vector kernel, the page kernels of a sum) are computed once per call on the calling
// thread before the workers start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "conv_args.h"

namespace vemba {

// How hard FFTW plans: FFTW_ESTIMATE (a plan from heuristics, at once) or FFTW_MEASURE (several
// candidate plans timed; slower to make, faster to run, and its wisdom is worth keeping).
enum class Rigor { Estimate, Measure };

// The transform length of a convolution of o samples: the smallest 2^a 3^b 5^c 7^d >= o, FFTW's
// fast lengths (a length with a large prime factor can take several times as long); o itself
// when no such length fits a 32-bit int.
std::int32_t transform_length(std::int32_t o);

// The wisdom-format test: every text that fftw_export_wisdom_to_string() gives begins with "("
// and names "fftw_wisdom" ("(fftw-3.3.10 fftw_wisdom #x... "). A text that passes and is not
// wisdom after all is refused by the import.
bool wisdom_format(const std::string& text);

// The call form as the FFT plug-ins read it: in place or not, the mode (mtfftconv), the wisdom
// text to import, and whether all wisdom is forgotten (the four-input in-place form).
struct CallForm {
  bool in_place = false;
  Accumulate mode = Accumulate::Set;
  std::string wisdom;
  bool import = false;
  bool forget = false;
};

// The wisdom text of a character array, which must pass the format test, else msg.
void read_wisdom(const mxArray* a, const char* msg, CallForm& f);

// The forms both plug-ins share, three inputs (a new result, at most two outputs) and four (a
// wisdom text, else the in-place target with no outputs), with their texts; false for more
// inputs, whose forms each plug-in reads itself.
bool read_short_form(int nlhs, int nrhs, const mxArray* const prhs[], const char* too_many_out,
                     const char* no_out_in_place, CallForm& f);

// Aligned memory for the transforms (fftw_malloc), replaceable so that tests can make it fail;
// released with fft_free (fftw_free).
using FftAlloc = void* (*)(std::size_t);
extern FftAlloc fft_alloc;
void fft_free(void* p);

// One complex bin in FFTW's layout: real part, imaginary part.
using Bin = double[2];

// count elements from fft_alloc (null when they could not be had), freed on destruction.
template <class T>
class FftArray {
 public:
  FftArray() = default;
  explicit FftArray(std::size_t count)
      : p_(count ? static_cast<T*>(fft_alloc(count * sizeof(T))) : nullptr), ok_(!count || p_) {}
  ~FftArray() { fft_free(p_); }
  FftArray(const FftArray&) = delete;
  FftArray& operator=(const FftArray&) = delete;
  bool ok() const { return ok_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
  bool ok_ = true;
};

// One thread's work arrays for transforms of n samples: real r1, r2, r3 of n samples and
// complex c1, c2, c3 of n/2 + 1 bins.
struct WorkArrays {
  explicit WorkArrays(std::int32_t n);
  bool ok() const;
  FftArray<double> r1, r2, r3;
  FftArray<Bin> c1, c2, c3;
};

// The wisdom a call imports, forgets and exports.
struct WisdomRequest {
  const std::string* import = nullptr;  // imported before planning when not null
  bool forget = false;                  // all of the process's wisdom forgotten before planning
  bool give = false;                    // exported right after planning
};

// The length of the transforms a call plans for o samples: transform_length(o), the fast length
// that a zero-padded convolution takes, or o itself, for the periodic transform of a whole column
// (vemba_envelope: padding would change the transform).
enum class Length { Fast, Exact };

// The forward and inverse plans of one call, and the calling thread's work arrays they were made
// on. Made in this order, on the calling thread: the work arrays ("Failed to allocate memory for
// the work arrays!"), the wisdom imported ("Failed to load fftw wisdom!" when FFTW refuses the
// text), all wisdom forgotten, the two plans of the length for o (transform_length(o), or o), the
// wisdom exported. With nothing to compute (o or ncols 0) no arrays and no plans are made.
class FftPlans {
 public:
  FftPlans(std::int32_t o, std::int32_t ncols, Rigor rigor, const WisdomRequest& wisdom,
           Length length = Length::Fast);
  ~FftPlans();
  FftPlans(const FftPlans&) = delete;
  FftPlans& operator=(const FftPlans&) = delete;

  std::int32_t length() const { return n_; }
  std::int32_t bins() const { return n_ / 2 + 1; }
  // The calling thread's arrays; free for its own use once the plans are made.
  WorkArrays& work() const { return *work_; }
  // The exported text, when asked for.
  const std::string& wisdom() const { return wisdom_; }

  // c = the spectrum of r (n samples); r is left as it was.
  void forward(const double* r, Bin* c) const;
  // r = the n samples of the spectrum c, without the 1/n factor; c is overwritten.
  void inverse(Bin* c, double* r) const;
  // c = the spectrum of x (m samples) followed by n - m zeros, formed in r (only the first n
  // samples of a longer x).
  void forward_padded(const double* x, std::int32_t m, double* r, Bin* c) const;

 private:
  std::int32_t n_ = 0;
  std::unique_ptr<WorkArrays> work_;
  void* r2c_ = nullptr;
  void* c2r_ = nullptr;
  std::string wisdom_;
};

// out[k] = (x[k] * h[k]) / n for the bins k, a complex product whose real and imaginary parts
// are then divided by n.
void multiply_bins(const Bin* x, const Bin* h, Bin* out, std::int32_t bins, double n);
// out[k] = out[k] + (x[k] * h[k]) / n.
void add_product_bins(const Bin* x, const Bin* h, Bin* out, std::int32_t bins, double n);

// The spectra of count kernels of k samples (kernel d at b + d * k), bins apart, formed on the
// calling thread's arrays; the table's ok() is false when it could not be had.
std::unique_ptr<FftArray<Bin>> kernel_spectra(const FftPlans& plans, const double* b,
                                              std::int32_t k, std::int32_t count);

// mtfftconv's column i: column i of A convolved with its kernel, into column i of Y as the mode
// says. The kernel's spectrum is taken from a table when the kernel is one vector for every
// column, and transformed per column from a kernel matrix. Copies get work arrays of their own,
// made at their first column; a column returns false when they cannot be had.
class ConvColumns {
 public:
  ConvColumns(const FftPlans& plans, Signals a, Kernel b, const Bin* shared_kernel, double* y,
              std::int32_t o, Accumulate mode);
  ConvColumns(const ConvColumns& other);
  ConvColumns& operator=(const ConvColumns&) = delete;
  bool operator()(std::int32_t i);

 private:
  const FftPlans& plans_;
  Signals a_;
  Kernel b_;
  const Bin* shared_kernel_;
  double* y_;
  std::int32_t o_;
  Accumulate mode_;
  std::unique_ptr<WorkArrays> work_;
};

// The pages of an M x N x L array: page d is the M x N matrix that begins at element d * M * N.
struct Pages {
  const double* data = nullptr;
  std::int32_t rows = 0;   // M
  std::int32_t cols = 0;   // N
  std::int32_t count = 0;  // L
  const double* column(std::int32_t d, std::int32_t i) const {
    const std::size_t m = static_cast<std::size_t>(rows);
    return data + (static_cast<std::size_t>(d) * static_cast<std::size_t>(cols) +
                   static_cast<std::size_t>(i)) *
                      m;
  }
};

// mtsumfftconv's column i: the sum over the pages d of column i of page d convolved with kernel
// d, formed in the frequency domain (the page kernels' spectra from a table, count * bins) and
// transformed back once; written into column i of Y (Set) or added to it (Add).
class SumColumns {
 public:
  SumColumns(const FftPlans& plans, Pages a, const Bin* kernels, double* y, std::int32_t o,
             Accumulate mode);
  SumColumns(const SumColumns& other);
  SumColumns& operator=(const SumColumns&) = delete;
  bool operator()(std::int32_t i);

 private:
  const FftPlans& plans_;
  Pages a_;
  const Bin* kernels_;
  double* y_;
  std::int32_t o_;
  Accumulate mode_;
  std::unique_ptr<WorkArrays> work_;
};

// The texts both plug-ins raise for work arrays and tables that cannot be had.
constexpr const char* WORK_ARRAYS_FAIL = "Failed to allocate memory for the work arrays!";

}  // namespace vemba
