/*
 * Forms the half spectrum of a delayed, attenuated pulse, inverts it with FFTW and adds the scaled
 * result to a column. An AttPulse owns both buffers and the plan made for them, so it can serve
 * many cells in turn. The inversion may overwrite the spectrum, so the bins must be written again
 * before every invert_and_add.
 */
#include "atten.h"

#include <fftw3.h>

#include <cmath>
#include <new>

#include "fft_plan.h"
#include "memory.h"

namespace vemba {
namespace {

fftw_plan plan_inverse(std::int32_t n, fftw_complex* in, double* out) {
  PlannerHold hold;
  fftw_plan p = fftw_plan_dft_c2r_1d(n, in, out, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  if (!p) throw std::bad_alloc();
  return p;
}

// Destroying a plan also touches FFTW's shared planner state, hence the hold.
void destroy_plan(void* p) {
  PlannerHold hold;
  fftw_destroy_plan(static_cast<fftw_plan>(p));
}

}  // namespace

AttPulse::AttPulse(std::int32_t nt) : nt_(nt < 1 ? 1 : nt) {
  // FFTW aborts the process when its planner cannot allocate: what it may need is reserved
  // first, so that a transform too long for the memory at hand fails here instead.
  if (!can_reserve(transform_bytes(nt_))) throw std::bad_alloc();
  const std::size_t bins = static_cast<std::size_t>(nt_) / 2 + 1;
  spectrum_ = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * bins));
  time_ = static_cast<double*>(fftw_malloc(sizeof(double) * static_cast<std::size_t>(nt_)));
  if (!spectrum_ || !time_) {
    fftw_free(spectrum_);
    fftw_free(time_);
    throw std::bad_alloc();
  }
  // The destructor does not run when a constructor throws, so the buffers are freed here.
  try {
    plan_ = plan_inverse(nt_, spectrum_, time_);
  } catch (...) {
    fftw_free(spectrum_);
    fftw_free(time_);
    throw;
  }
}

AttPulse::~AttPulse() {
  destroy_plan(plan_);
  fftw_free(spectrum_);
  fftw_free(time_);
}

void AttPulse::invert_and_add(double* h, double A) {
  fftw_execute_dft_c2r(static_cast<fftw_plan>(plan_), spectrum_, time_);
  const double n = nt_;
  // FFTW's inverse is unscaled; dividing by n gives the pulse its unit sum.
  for (std::int32_t k = 0; k < nt_; ++k) h[k] = A * (time_[k] / n) + h[k];
}

// Works in metres and seconds. With alpha 0.5, r 100, dt 0.01 and nt 1000, bin 10 lies at 1 MHz
// and mag is exp(-0.576) = 0.56, a loss of 5 dB.
void AttPulse::fill(double alpha, double r, std::int32_t it, double dt, double cp, bool second) {
  const double pi = 4 * std::atan(1.0);
  const double a = alpha / 86860;
  const double r_m = r / 1000;
  const double dt_s = dt / 1000000;
  const double t_s = it * dt_s;
  spectrum_[0][0] = 1;
  spectrum_[0][1] = 0;
  // Bin 0 is set apart because the logarithm diverges at w = 0. At the highest w, pi / dt_s, L is
  // still ln(1 / 0.95), so it stays positive.
  for (std::int32_t i = 1; i <= nt_ / 2; ++i) {
    double mag, phase;
    if (!second) {
      const double w = (2 * pi / nt_) * i * (1 / dt_s);
      mag = std::exp(-(a * r_m) * w / (2 * pi));
      const double L = std::log(1 / (w * (dt_s * 0.95 / pi)));
      phase = -(w * r_m * a / (pi * pi) * L) - w * t_s;
    } else {
      const double wk = 2 * pi / nt_ * i;  // bin frequency times the sampling period
      const double w = wk / dt_s;
      mag = std::exp(w * (-(a * r_m / (2 * pi))));
      const double L = std::log(1 / (w * (dt_s * 0.95 / pi)));
      // cp cancels except for rounding, but it must not be 0 here.
      phase = -((a * r_m * cp / (pi * pi)) * L * wk / (dt_s * cp)) + -(wk * t_s / dt_s);
    }
    // Bin nt - i is the conjugate; the inverse reads bins 0 .. nt / 2 only.
    spectrum_[i][0] = std::cos(phase) * mag;
    spectrum_[i][1] = std::sin(phase) * mag;
  }
}

void AttPulse::add(double alpha, double r, std::int32_t it, double dt, double* h, double A) {
  fill(alpha, r, it, dt, 0, false);
  invert_and_add(h, A);
}

void AttPulse::add_col(double alpha, double r, std::int32_t it, double dt, double cp, double* h,
                       double A, std::int32_t c) {
  fill(alpha, r, it, dt, cp, true);
  // Widened before multiplying: column 30000 of 100000 rows starts at 3e9, beyond 32 bits.
  invert_and_add(h + static_cast<std::size_t>(c) * static_cast<std::size_t>(nt_), A);
}

void att_accumulate(double alpha, double r, std::int32_t it, double dt, double, double* h,
                    std::int32_t nt, double A) {
  // The constructor would raise nt to 1, and h[0] would then be written.
  if (nt < 1) return;
  AttPulse(nt).add(alpha, r, it, dt, h, A);
}

void att_accumulate_col(double alpha, double r, std::int32_t it, double dt, double cp, double* h,
                        std::int32_t nt, double A, std::int32_t c) {
  if (nt < 1) return;
  AttPulse(nt).add_col(alpha, r, it, dt, cp, h, A, c);
}

void inverse_dft(const double* re, const double* im, double* out, std::int32_t n) {
  if (n < 1) return;
  AttPulse p(n);
  for (std::int32_t j = 0; j <= n / 2; ++j) {
    p.spectrum_[j][0] = re[j];
    p.spectrum_[j][1] = im[j];
  }
  // invert_and_add adds to what out holds, so it starts from zero.
  for (std::int32_t k = 0; k < n; ++k) out[k] = 0;
  p.invert_and_add(out, 1.0);
}

}  // namespace vemba
