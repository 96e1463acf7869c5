#include "att_gather.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "att_bins.h"
#include "fft_plan.h"
#include "frame.h"
#include "memory.h"

namespace vemba {
namespace {

// More bands than this for one point take the last one for the rest (its cells then carry a
// larger |s|, which the bound formed afterwards shows).
constexpr double MAX_BANDS = 1 << 20;

// Arrays for the transforms, aligned alike (a plan runs on any arrays aligned as the ones it was
// made with).
double* aligned(std::size_t doubles) {
  const std::size_t bytes = ((doubles * sizeof(double) + 63) / 64) * 64;
  void* p = std::aligned_alloc(64, bytes == 0 ? 64 : bytes);
  if (!p) throw std::bad_alloc();
  std::memset(p, 0, bytes == 0 ? 64 : bytes);
  return static_cast<double*>(p);
}

// Bin-by-bin products of spectra of n bins (att_bins.h), the plain loops; a complex product is
// (ar br - ai bi, ar bi + ai br).
void horner(double* sum, const double* c, const double* out, double inv, std::size_t n, Isa isa) {
#ifdef VEMBA_X86
  if (isa == Isa::Avx2) return bins_horner_avx2(sum, c, out, inv, n);
#endif
  (void)isa;
  for (std::size_t i = 0; i < n; ++i) {
    const double sr = sum[2 * i], si = sum[2 * i + 1], cr = c[2 * i], ci = c[2 * i + 1];
    sum[2 * i] = out[2 * i] + (sr * cr - si * ci) * inv;
    sum[2 * i + 1] = out[2 * i + 1] + (sr * ci + si * cr) * inv;
  }
}

void times(double* a, const double* b, std::size_t n, Isa isa) {
#ifdef VEMBA_X86
  if (isa == Isa::Avx2) return bins_times_avx2(a, b, n);
#endif
  (void)isa;
  for (std::size_t i = 0; i < n; ++i) {
    const double ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
    a[2 * i] = ar * br - ai * bi;
    a[2 * i + 1] = ar * bi + ai * br;
  }
}

void add_product(double* acc, const double* a, const double* b, std::size_t n, Isa isa) {
#ifdef VEMBA_X86
  if (isa == Isa::Avx2) return bins_add_product_avx2(acc, a, b, n);
#endif
  (void)isa;
  for (std::size_t i = 0; i < n; ++i) {
    const double ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
    acc[2 * i] = acc[2 * i] + (ar * br - ai * bi);
    acc[2 * i + 1] = acc[2 * i + 1] + (ar * bi + ai * br);
  }
}

}  // namespace

double att_remainder(double x, int K) {
  if (!(x >= 0) || !(x < K + 1)) return std::numeric_limits<double>::infinity();
  double t = 1;
  for (int k = 1; k <= K; ++k) t = t * x / k;
  // The products and the quotient round a few times: a little margin keeps it a bound.
  return t / (1 - x / (K + 1)) * (1 + 0x1p-40);
}

int att_terms(double x, double tol) {
  for (int K = 1; K < ATT_MAX_TERMS; ++K)
    if (att_remainder(x, K) <= tol) return K;
  return ATT_MAX_TERMS;
}

AttModel::AttModel(double alpha, double dt, std::int32_t nt, std::size_t budget)
    : nt_(nt < 1 ? 1 : nt), bins_(nt_ / 2 + 1), budget_(budget) {
  // FFTW aborts the process when its planner cannot allocate: what the transforms and the
  // spectra may need is reserved first, so that a column too long fails here instead.
  if (!can_reserve(2 * transform_bytes(nt_))) throw std::bad_alloc();
  // kappa_i as the pulse's bins form it, per mm: magnitude a f, dispersion (a / pi^2) w L.
  const double pi = 4 * std::atan(1.0);
  const double a = alpha / 86860;
  const double dt_s = dt / 1000000;
  const std::size_t bins = static_cast<std::size_t>(bins_);
  kr_.assign(bins, 0.0);
  ki_.assign(bins, 0.0);
  kappa_max_ = 0;
  for (std::int32_t i = 1; i < bins_; ++i) {
    const double w = (2 * pi / nt_) * i * (1 / dt_s);
    const double L = std::log(1 / (w * (dt_s * 0.95 / pi)));
    kr_[i] = a * w / (2 * pi) / 1000;
    ki_[i] = a / (pi * pi) * w * L / 1000;
    const double k = std::hypot(kr_[i], ki_[i]);
    if (std::isnan(k) || k > kappa_max_) kappa_max_ = k;
  }
  // A kappa so small (an ALPHA near the subnormals) that its inverse overflows is no loss at all
  // over any band: bands of 1 mm serve, where an infinite H would make every bin NaN.
  H_ = kappa_max_ > 0 && std::isfinite(kappa_max_) && std::isfinite(1 / kappa_max_)
           ? 1 / kappa_max_
           : 1;
  // -kappa H, 0 at bin 0 (which then takes term 0 alone), and the step between bands.
  c_.assign(2 * bins, 0.0);
  for (std::size_t i = 0; i < bins; ++i) {
    c_[2 * i] = -kr_[i] * H_;
    c_[2 * i + 1] = -ki_[i] * H_;
  }
  step_.assign(2 * bins, 0.0);
  for (std::size_t i = 0; i < bins; ++i) {
    const double e = std::exp(-2 * H_ * kr_[i]), phase = -2 * H_ * ki_[i];
    step_[2 * i] = e * std::cos(phase);
    step_[2 * i + 1] = e * std::sin(phase);
  }
  double* in = aligned(static_cast<std::size_t>(nt_));
  double* out = aligned(2 * bins);
  {
    PlannerHold hold;
    forward_ = fftw_plan_dft_r2c_1d(nt_, in, reinterpret_cast<fftw_complex*>(out), FFTW_ESTIMATE);
    inverse_ = fftw_plan_dft_c2r_1d(nt_, reinterpret_cast<fftw_complex*>(out), in,
                                    FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
  }
  std::free(in);
  std::free(out);
  if (!forward_ || !inverse_) {
    PlannerHold hold;
    if (forward_) fftw_destroy_plan(static_cast<fftw_plan>(forward_));
    if (inverse_) fftw_destroy_plan(static_cast<fftw_plan>(inverse_));
    throw std::bad_alloc();
  }
}

AttModel::~AttModel() {
  PlannerHold hold;
  fftw_destroy_plan(static_cast<fftw_plan>(forward_));
  fftw_destroy_plan(static_cast<fftw_plan>(inverse_));
}

const AttModel& AttModelOnce::get() {
  std::call_once(once_,
                 [this] { model_ = std::make_unique<const AttModel>(alpha_, dt_, nt_, budget_); });
  return *model_;
}

AttGather::~AttGather() {
  std::free(in_);
  std::free(out_);
  std::free(sum_);
  std::free(factor_);
  std::free(spectrum_);
  std::free(time_);
}

int AttGather::plan(double lo, double hi, double tol, int terms) {
  if (!m_) m_ = &source_->get();
  const AttModel& m = *m_;
  const std::size_t nt = static_cast<std::size_t>(m.nt_), bins = static_cast<std::size_t>(m.bins_);
  if (!in_) {
    in_ = aligned(nt);
    out_ = aligned(2 * bins);
    sum_ = aligned(2 * bins);
    factor_ = aligned(2 * bins);
    spectrum_ = aligned(2 * bins);
    time_ = aligned(nt);
  }
  std::memset(spectrum_, 0, 2 * bins * sizeof(double));
  const double spread = hi - lo;
  double half;  // the largest |r - r_b| of a cell in the box
  cells_.r_lo = std::isfinite(lo) ? lo : 0;
  cells_.inv_h = 1 / m.H_;
  if (spread <= 2 * m.H_) {
    // One band around the middle of the box.
    bands_ = 1;
    cells_.first = (lo + hi) / 2;
    cells_.w = cells_.inv_w = cells_.last = 0;
    half = spread / 2;
  } else if (std::ceil(spread / (2 * m.H_)) <= MAX_BANDS) {
    // Bands of 2 H from the box's nearest distance on.
    const double B = std::ceil(spread / (2 * m.H_));
    bands_ = static_cast<int>(B);
    cells_.first = lo + m.H_;
    cells_.w = 2 * m.H_;
    cells_.inv_w = 1 / (2 * m.H_);
    cells_.last = B - 1;
    half = m.H_;
  } else {
    // A box that is not finite (no cell lands then) or far too deep: one band, every term.
    bands_ = 1;
    cells_.first = cells_.r_lo;
    cells_.w = cells_.inv_w = cells_.last = 0;
    half = std::numeric_limits<double>::infinity();
  }
  terms_ = terms > 0 ? std::min(terms, ATT_MAX_TERMS) : att_terms(m.kappa_max_ * half, tol);
  cells_.vectors = (terms_ + 4) / 4;
  cells_.nt = m.nt_;
  // Bands whose rows could reach every sample, as many as the budget holds, take one pass.
  const std::size_t slot = nt * 4 * static_cast<std::size_t>(cells_.vectors);
  const std::size_t fit = std::max<std::size_t>(1, m.budget_ / (slot * sizeof(double)));
  slots_ = static_cast<int>(std::min<std::size_t>(fit, static_cast<std::size_t>(bands_)));
  if (windows_.size() < static_cast<std::size_t>(slots_)) {
    windows_.resize(static_cast<std::size_t>(slots_));
    row_of_.resize(windows_.size());
    wlo_.resize(windows_.size());
    whi_.resize(windows_.size());
    lo_.resize(windows_.size());
    hi_.resize(windows_.size());
  }
  mass_ = 0;
  cells_.smax = 0;
  return (bands_ + slots_ - 1) / slots_;
}

void AttGather::clear_rows() {
  for (Window& w : windows_) std::fill(w.rows.begin(), w.rows.end(), 0.0);
  std::memset(in_, 0, static_cast<std::size_t>(m_->nt_) * sizeof(double));
  dirty_ = false;
}

AttCells* AttGather::start(int p) {
  if (dirty_) clear_rows();
  cells_.pass_lo = static_cast<double>(p) * slots_;
  cells_.pass_hi = std::min<double>(bands_, static_cast<double>(p + 1) * slots_);
  // Every window starts empty: the first cell of a band places it.
  for (std::size_t j = 0; j < windows_.size(); ++j) {
    windows_[j].lo = windows_[j].hi = 0;
    row_of_[j] = windows_[j].rows.data();
    wlo_[j] = whi_[j] = 0;
    lo_[j] = m_->nt_;
    hi_[j] = -1;
  }
  cells_.rows = row_of_.data();
  cells_.wlo = wlo_.data();
  cells_.whi = whi_.data();
  cells_.lo = lo_.data();
  cells_.hi = hi_.data();
  cells_.grow = &AttGather::grow;
  cells_.owner = this;
  dirty_ = true;  // until the pass's rows are cleared again by transform()
  return &cells_;
}

void AttGather::grow(AttCells& cells, std::size_t band, std::int32_t it) {
  AttGather& self = *static_cast<AttGather*>(cells.owner);
  Window& w = self.windows_[band];
  const std::int64_t nt = self.m_->nt_;
  const std::size_t R = 4 * static_cast<std::size_t>(cells.vectors);
  const std::int64_t held = static_cast<std::int64_t>(w.rows.size() / R);
  if (w.hi <= w.lo) {
    // An empty window (its rows all zero) placed around it, as wide as its rows allow, 64 rows
    // at least.
    const std::int64_t size = std::min(nt, std::max<std::int64_t>(held, 64));
    if (held < size) w.rows.assign(static_cast<std::size_t>(size) * R, 0.0);
    w.lo = static_cast<std::int32_t>(std::clamp<std::int64_t>(it - size / 2, 0, nt - size));
    w.hi = static_cast<std::int32_t>(w.lo + size);
  } else {
    // Twice as wide at least, towards it, its rows moved along.
    const std::int64_t size = w.hi - w.lo;
    const std::int64_t lo = std::min<std::int64_t>(w.lo, it),
                       hi = std::max<std::int64_t>(w.hi, it + 1);
    const std::int64_t want = std::min(nt, std::max(2 * size, hi - lo));
    const std::int64_t from =
        it < w.lo ? std::max<std::int64_t>(0, hi - want) : std::min<std::int64_t>(lo, nt - want);
    std::vector<double> rows(static_cast<std::size_t>(want) * R, 0.0);
    std::copy(w.rows.begin(), w.rows.begin() + static_cast<std::ptrdiff_t>(size * R),
              rows.begin() + static_cast<std::ptrdiff_t>((w.lo - from) * R));
    w.rows.swap(rows);
    w.lo = static_cast<std::int32_t>(from);
    w.hi = static_cast<std::int32_t>(from + want);
  }
  self.row_of_[band] = w.rows.data();
  self.wlo_[band] = w.lo;
  self.whi_[band] = w.hi;
}

bool AttGather::transform() {
  const AttModel& m = *m_;
  const std::size_t bins = static_cast<std::size_t>(m.bins_);
  const std::size_t R = 4 * static_cast<std::size_t>(cells_.vectors);
  const int count = static_cast<int>(cells_.pass_hi - cells_.pass_lo);
  const auto forward = static_cast<fftw_plan>(m.forward_);
  const std::size_t last = bins - 1;
  for (int j = 0; j < count; ++j) {
    if (interrupted()) return false;
    // exp(-r_b kappa_i) of the band (1 at bin 0): formed afresh every 16 bands and in between by
    // the step from one band to the next.
    const double rb = cells_.first + (cells_.pass_lo + j) * cells_.w;
    if (j % 16 == 0) {
      for (std::size_t i = 0; i < bins; ++i) {
        const double e = std::exp(-rb * m.kr_[i]), phase = -rb * m.ki_[i];
        factor_[2 * i] = e * std::cos(phase);
        factor_[2 * i + 1] = e * std::sin(phase);
      }
    } else {
      times(factor_, m.step_.data(), bins, isa_);
    }
    if (lo_[j] > hi_[j]) continue;
    const std::size_t lo = static_cast<std::size_t>(lo_[j]), hi = static_cast<std::size_t>(hi_[j]);
    double* const rows =
        windows_[j].rows.data() + (lo - static_cast<std::size_t>(windows_[j].lo)) * R;
    const std::size_t n = hi - lo + 1;
    // The band's bins without its distance, from the last term down: the sum over k of
    // (-kappa H)^k / k! times the DFT of term k.
    for (std::size_t k = static_cast<std::size_t>(terms_); k-- > 0;) {
      for (std::size_t t = 0; t < n; ++t) in_[lo + t] = rows[t * R + k];
      fftw_execute_dft_r2c(forward, in_, reinterpret_cast<fftw_complex*>(out_));
      if (k + 1 == static_cast<std::size_t>(terms_)) {
        std::memcpy(sum_, out_, 2 * bins * sizeof(double));
        continue;
      }
      horner(sum_, m.c_.data(), out_, 1.0 / static_cast<double>(k + 1), bins, isa_);
    }
    double mass = 0;
    for (std::size_t t = 0; t < n; ++t) mass = mass + rows[t * R + R - 1];
    std::memset(rows, 0, n * R * sizeof(double));
    std::memset(in_ + lo, 0, n * sizeof(double));
    spectrum_[0] = spectrum_[0] + sum_[0];
    spectrum_[1] = spectrum_[1] + sum_[1];
    add_product(spectrum_ + 2, factor_ + 2, sum_ + 2, bins - 1, isa_);
    // The largest |exp(-r_b kappa_i)| over i >= 1 lies at bin 1 or at the last bin (a f grows
    // with i).
    if (last >= 1) {
      const double e1 = std::exp(-rb * m.kr_[1]), e2 = std::exp(-rb * m.kr_[last]);
      mass_ = mass_ + mass * (e1 > e2 ? e1 : e2);
    }
  }
  dirty_ = false;
  return true;
}

int AttGather::terms_for(double tol) const {
  return att_terms(m_->kappa_max_ * m_->H_ * cells_.smax, tol);
}

double AttGather::finish(double* h) {
  const AttModel& m = *m_;
  fftw_execute_dft_c2r(static_cast<fftw_plan>(m.inverse_),
                       reinterpret_cast<fftw_complex*>(spectrum_), time_);
  const double n = m.nt_;
  for (std::int32_t k = 0; k < m.nt_; ++k) h[k] = h[k] + time_[k] / n;
  if (mass_ == 0) return 0;
  return mass_ * att_remainder(m.kappa_max_ * m.H_ * cells_.smax, terms());
}

}  // namespace vemba
