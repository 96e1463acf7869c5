// Frequency-linear attenuation with its dispersion.
//
// With attenuation alpha (dB/(cm MHz)), a surface cell at distance r adds a whole pulse instead of
// one sample. Bin i of its spectrum (i = 1 .. nt / 2, bin nt - i the conjugate, bin 0 = 1) is
//   mag * exp(j phase),  mag = exp(-a r f),  phase = -(a r / pi^2) w ln(w_ref / w) - w t,
// with a = alpha / 86860 (Np/(m Hz)), r in metres, f = w / (2 pi) the bin frequency, w_ref =
// pi / (0.95 dt), and t = it * dt the arrival of sample it. Its inverse DFT (1/nt scaling) has
// unit sum and is delayed circularly by it samples.
//
// The inverse DFT is computed in-process with FFTW, in serial and threaded plug-ins alike, so that
// both give the same bits. Plans are made under the planner hold (fft_plan.h): one at a time and
// single-threaded, whatever thread count the host set for its own FFTW plans (which is left as it
// was).
#pragma once

#include <cstdint>
#include <memory>

namespace vemba {

void inverse_dft(const double* re, const double* im, double* out, std::int32_t n);

// Scratch and plan for pulses of nt samples; one per thread.
class AttPulse {
 public:
  explicit AttPulse(std::int32_t nt);
  ~AttPulse();
  AttPulse(const AttPulse&) = delete;
  AttPulse& operator=(const AttPulse&) = delete;

  std::int32_t size() const { return nt_; }
  // h[k] += A * pulse[k] for k = 0 .. nt - 1 (the bins formed in the first order).
  void add(double alpha, double r, std::int32_t it, double dt, double* h, double A);
  // The same pulse with the bins formed in the second order (equal up to rounding), added into
  // column c of the nt-row matrix h.
  void add_col(double alpha, double r, std::int32_t it, double dt, double cp, double* h, double A,
               std::int32_t c);

 private:
  friend void inverse_dft(const double*, const double*, double*, std::int32_t);
  // The half spectrum of the pulse: bins formed in the first order, or in the second.
  void fill(double alpha, double r, std::int32_t it, double dt, double cp, bool second);
  void invert_and_add(double* h, double A);
  std::int32_t nt_;
  double (*spectrum_)[2];  // bins 0 .. nt / 2 (FFTW's complex layout)
  double* time_;
  void* plan_;
};

// An AttPulse made on first use. Copies start empty, so that a per-point function copied into
// each worker gets scratch of its own.
class AttScratch {
 public:
  AttScratch() = default;
  AttScratch(const AttScratch&) {}
  AttScratch& operator=(const AttScratch&) = delete;
  AttPulse& get(std::int32_t nt) {
    if (!pulse_ || pulse_->size() != nt) pulse_ = std::make_unique<AttPulse>(nt);
    return *pulse_;
  }

 private:
  std::unique_ptr<AttPulse> pulse_;
};

// The pulse of one cell added into the column h (nt samples), scaled by A; cp is not used.
void att_accumulate(double alpha, double r, std::int32_t it, double dt, double cp, double* h,
                    std::int32_t nt, double A);
// As att_accumulate with the second order of operations, into column c of the nt-row matrix h.
void att_accumulate_col(double alpha, double r, std::int32_t it, double dt, double cp, double* h,
                        std::int32_t nt, double A, std::int32_t c);

// x[k] = (1/n) sum_j (re[j] + i im[j]) exp(+2 pi i j k / n), real part, for a spectrum whose bin
// n - j is the conjugate of bin j (only bins 0 .. n / 2 are read).
void inverse_dft(const double* re, const double* im, double* out, std::int32_t n);

}  // namespace vemba
