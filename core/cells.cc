#include "cells.h"

#include <cmath>
#include <cstring>

#include "array.h"
#include "frame.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEMBA_X86 1
#endif

namespace vemba {

// --- The surface.

bool Surface::too_fine(double extent, double step) {
  // Up to 2^50 cells along an extent, every centre is at most 2^49 + 1 steps from 0, so a step
  // is at least 8 units in the last place of any centre and each addition moves it on. The
  // quotient only overflows (to infinity, refused) when the extent is far more than 2^50 steps.
  return extent > 0 && extent / step > 1125899906842624.0;
}

Surface::Surface(const SurfaceSpec& s, std::size_t table_cells) : s_(s) {
  tabulated_ = tabulate(table_cells);
  if (!tabulated_) {
    rows_.clear();
    rows_.shrink_to_fit();
    xs_.clear();
    xs_.shrink_to_fit();
    tau_.clear();
    tau_.shrink_to_fit();
  }
}

Surface::Row Surface::first_row() const {
  Row r{0, 0, true};
  switch (s_.outline) {
    case Outline::Line:
      break;
    case Outline::Rectangle:
    case Outline::Disc:
      r.ys =
          s_.steps == Steps::Added ? -s_.half_y + s_.dy / 2 : (0 * s_.dy - s_.half_y) + s_.dy / 2;
      r.valid = r.ys <= s_.half_y;
      break;
  }
  return r;
}

void Surface::next_row(Row& r) const {
  ++r.j;
  if (s_.outline == Outline::Line) {
    r.valid = false;
    return;
  }
  if (s_.steps == Steps::Added)
    r.ys = r.ys + s_.dy;
  else
    r.ys = (static_cast<double>(r.j) * s_.dy - s_.half_y) + s_.dy / 2;
  r.valid = r.ys <= s_.half_y;
}

Surface::Cells Surface::first_cell(const Row& r) const {
  Cells c{0, s_.half_x, 0, false};
  if (s_.outline == Outline::Disc) c.limit = std::sqrt(s_.half_x * s_.half_x - r.ys * r.ys);
  c.x = s_.steps == Steps::Added ? -c.limit + s_.dx / 2 : (0 * s_.dx - c.limit) + s_.dx / 2;
  c.done = !(c.x <= c.limit);
  return c;
}

std::size_t Surface::fill(Cells& c, double* xs, std::size_t max) const {
  std::size_t n = 0;
  if (s_.steps == Steps::Added) {
    for (double x = c.x; !c.done && n < max;) {
      xs[n++] = x;
      x = x + s_.dx;
      c.x = x;
      c.done = !(x <= c.limit);
    }
    return n;
  }
  while (!c.done && n < max) {
    xs[n++] = c.x;
    ++c.k;
    c.x = (static_cast<double>(c.k) * s_.dx - c.limit) + s_.dx / 2;
    c.done = !(c.x <= c.limit);
  }
  return n;
}

void Surface::delays(double ys, const double* xs, double* tau, std::size_t n) const {
  for (std::size_t k = 0; k < n; ++k) {
    double t = 0;
    focus_delay(s_.focus, s_.F, xs[k], ys, s_.ref_x, s_.ref_y, s_.ref_r, s_.cp, t);
    tau[k] = t;
  }
}

bool Surface::tabulate(std::size_t table_cells) {
  // A row costs as much as a few stored values; rows of a rectangle or a line share their centres.
  const bool shared = s_.outline != Outline::Disc;
  std::size_t stored = 0;
  for (Row r = first_row(); r.valid; next_row(r)) {
    TableRow t{r.ys, 0, tau_.size(), 0};
    if (shared && !rows_.empty()) {
      t.n = rows_.front().n;
    } else {
      t.xs = xs_.size();
      Cells c = first_cell(r);
      while (!c.done) {
        if (stored + CHUNK > table_cells) return false;
        const std::size_t at = xs_.size();
        xs_.resize(at + CHUNK);
        const std::size_t n = fill(c, xs_.data() + at, CHUNK);
        xs_.resize(at + n);
        stored += n;
        t.n += n;
      }
    }
    if (delayed()) {
      if (stored + t.n > table_cells) return false;
      tau_.resize(t.tau + t.n);
      delays(t.ys, xs_.data() + t.xs, tau_.data() + t.tau, t.n);
      stored += t.n;
    }
    stored += 4;
    if (stored > table_cells) return false;
    rows_.push_back(t);
  }
  return true;
}

std::vector<std::pair<double, double>> Surface::centres() const {
  std::vector<std::pair<double, double>> out;
  Scratch scratch;
  visit(scratch, [&out](double ys, const double* xs, const double*, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) out.emplace_back(xs[k], ys);
    return true;
  });
  return out;
}

// --- The cell loop.

namespace {

// A cell whose rounded sample index is t: adds its amplitude (or pulse) when in bounds, else
// reports it; returns 0 or the report's result and sets stop at the stopping levels.
inline std::int32_t land(const CellRow& c, double r, double t, double amp, bool& stop) {
  if (t >= 0 && t < c.nt) {  // false for NaN
    const auto it = static_cast<std::int32_t>(t);
    if (c.alpha == 0)
      c.h[it] += amp;
    else
      c.att->get(c.nt).add(c.alpha, r, it, c.dt, c.h, amp);
    return 0;
  }
  const std::int32_t offset = out_of_bounds_offset(sample_index(t), c.nt);
  const std::int32_t res = report_out_of_bounds("SIR out of bounds", offset, c.level);
  if (c.level == ERR_STOP || c.level == ERR_PARALLEL_STOP) stop = true;
  return res;
}

// The reference: every cell in order, exactly as the model reads.
std::int32_t row_scalar(const CellRow& c, const double* xs, const double* tau, std::size_t n,
                        bool& stop) {
  std::int32_t result = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double d = c.x - xs[k];
    const double r = std::sqrt(d * d + c.k1 + c.k2);
    double u = r * 1000 / c.cp - c.delay;
    if (tau) u = u + tau[k];
    const double t = sample_round(u / c.dt);
    const double amp = c.strength / (c.two_pi * r) / c.dt * 1000;
    const std::int32_t res = land(c, r, t, amp, stop);
    if (res != 0) result = res;
    if (stop) return result;
    // An attenuated cell costs a transform of nt samples: look at the interrupt flag after each.
    if (c.alpha != 0 && interrupted()) {
      stop = true;
      return result;
    }
  }
  return result;
}

#ifdef VEMBA_X86
// The vector constants of one row.
struct RowVec {
  __m256d x, k1, k2, thousand, cp, delay, dt, strength, two_pi;
  __m256d inv_cp, inv_dt, abs_delay, tie_scale;  // for the quick time index
  __m128i nt, minus_one;
};

// The time index as the scalar code forms it: ((r * 1000 / cp - delay) + tau) / dt.
template <bool Delayed>
__attribute__((target("avx2"), always_inline)) inline __m256d divided_time(const RowVec& v,
                                                                           __m256d r, __m256d tau) {
  __m256d u = _mm256_sub_pd(_mm256_div_pd(_mm256_mul_pd(r, v.thousand), v.cp), v.delay);
  if (Delayed) u = _mm256_add_pd(u, tau);
  return _mm256_div_pd(u, v.dt);
}

// Cells xs[0 .. 3] (extra delays tau[0 .. 3] when Delayed): their amplitudes into a and sample
// indexes into i; returns the mask of the lanes in bounds (0xF when all are). The amplitudes
// follow the scalar order of operations, without contraction into fused multiply-adds (sqrt and
// division are exact in both), so every lane gets the bits of the scalar code; the indexes are
// the scalar ones too (see Quick).
template <bool Quick, bool Delayed>
__attribute__((target("avx2"), always_inline)) inline int four_cells(const RowVec& v,
                                                                     const double* xs,
                                                                     const double* tau, double* a,
                                                                     std::int32_t* i) {
  const __m256d d = _mm256_sub_pd(v.x, _mm256_loadu_pd(xs));
  const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d, d), v.k1), v.k2));
  __m256d extra = _mm256_setzero_pd();
  if (Delayed) extra = _mm256_loadu_pd(tau);
  __m256d t;
  if (Quick) {
    // The time index by multiplications with the reciprocals of cp and dt. It differs from the
    // divided one by less than 11 * 2^-53 * (|tof| + |delay| + |tau|) / |dt|; where it lies
    // farther than 2^-48 * (|tof| + |delay| + |tau|) / |dt| from every half-integer, both round
    // to the same integer (and neither is a tie). Anywhere else, and for NaN, the lanes take the
    // divisions.
    const __m256d sign = _mm256_set1_pd(-0.0), half = _mm256_set1_pd(0.5);
    const __m256d tof = _mm256_mul_pd(_mm256_mul_pd(r, v.thousand), v.inv_cp);
    __m256d u = _mm256_sub_pd(tof, v.delay);
    __m256d size = _mm256_add_pd(_mm256_andnot_pd(sign, tof), v.abs_delay);
    if (Delayed) {
      u = _mm256_add_pd(u, extra);
      size = _mm256_add_pd(size, _mm256_andnot_pd(sign, extra));
    }
    t = _mm256_mul_pd(u, v.inv_dt);
    const __m256d frac = _mm256_sub_pd(t, _mm256_floor_pd(t));
    const __m256d gap = _mm256_andnot_pd(sign, _mm256_sub_pd(frac, half));
    const __m256d error = _mm256_add_pd(_mm256_mul_pd(size, v.tie_scale), _mm256_set1_pd(0x1p-700));
    if (_mm256_movemask_pd(_mm256_cmp_pd(gap, error, _CMP_GT_OQ)) != 0xF)
      t = divided_time<Delayed>(v, r, extra);
  } else {
    t = divided_time<Delayed>(v, r, extra);
  }
  t = _mm256_round_pd(t, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
  _mm256_store_pd(
      a, _mm256_mul_pd(_mm256_div_pd(_mm256_div_pd(v.strength, _mm256_mul_pd(v.two_pi, r)), v.dt),
                       v.thousand));
  // Out-of-range and NaN indexes convert to INT32_MIN, which the bounds test refuses.
  const __m128i it = _mm256_cvtpd_epi32(t);
  _mm_store_si128(reinterpret_cast<__m128i*>(i), it);
  const __m128i in = _mm_and_si128(_mm_cmpgt_epi32(it, v.minus_one), _mm_cmpgt_epi32(v.nt, it));
  return _mm_movemask_ps(_mm_castsi128_ps(in));
}

// Cells in blocks of 4 * U. A block wholly in bounds adds its amplitudes into the column in cell
// order; any other block is done again by the scalar code, which reports its cells in order.
template <int U, bool Quick, bool Delayed>
__attribute__((target("avx2"), always_inline)) inline std::size_t blocks(
    const RowVec& v, const CellRow& c, const double* xs, const double* tau, std::size_t n,
    std::int32_t& result, bool& stop) {
  double* const h = c.h;
  std::size_t k = 0;
  for (; k + 4 * U <= n; k += 4 * U) {
    alignas(32) double a[4 * U];
    alignas(32) std::int32_t i[4 * U];
    int all = 0xF;
    for (int u = 0; u < U; ++u)
      all &= four_cells<Quick, Delayed>(v, xs + k + 4 * u, Delayed ? tau + k + 4 * u : nullptr,
                                        a + 4 * u, i + 4 * u);
    if (all == 0xF) {
      // Neighbouring cells often land in one sample: their run is summed in a register, in cell
      // order, so that the column sees the same additions without waiting on its own stores.
      std::int32_t at = i[0];
      double sum = h[at] + a[0];
      for (int l = 1; l < 4 * U; ++l) {
        if (i[l] == at) {
          sum = sum + a[l];
        } else {
          h[at] = sum;
          at = i[l];
          sum = h[at] + a[l];
        }
      }
      h[at] = sum;
      continue;
    }
    const std::int32_t res = row_scalar(c, xs + k, Delayed ? tau + k : nullptr, 4 * U, stop);
    if (res != 0) result = res;
    if (stop) break;
  }
  return k;
}

template <bool Quick, bool Delayed>
__attribute__((target("avx2"))) std::int32_t row_avx2(const CellRow& c, const double* xs,
                                                      const double* tau, std::size_t n,
                                                      bool& stop) {
  const RowVec v{_mm256_set1_pd(c.x),
                 _mm256_set1_pd(c.k1),
                 _mm256_set1_pd(c.k2),
                 _mm256_set1_pd(1000.0),
                 _mm256_set1_pd(c.cp),
                 _mm256_set1_pd(c.delay),
                 _mm256_set1_pd(c.dt),
                 _mm256_set1_pd(c.strength),
                 _mm256_set1_pd(c.two_pi),
                 _mm256_set1_pd(1 / c.cp),
                 _mm256_set1_pd(1 / c.dt),
                 _mm256_set1_pd(std::fabs(c.delay)),
                 _mm256_set1_pd(std::fabs(1 / c.dt) * 0x1p-48),
                 _mm_set1_epi32(c.nt),
                 _mm_set1_epi32(-1)};
  std::int32_t result = 0;
  // Twelve cells a round keep the divider busy while the previous round's samples are added.
  std::size_t k = blocks<3, Quick, Delayed>(v, c, xs, tau, n, result, stop);
  if (stop) return result;
  k += blocks<1, Quick, Delayed>(v, c, xs + k, Delayed ? tau + k : nullptr, n - k, result, stop);
  if (stop) return result;
  const std::int32_t res = row_scalar(c, xs + k, Delayed ? tau + k : nullptr, n - k, stop);
  return res != 0 ? res : result;
}

// The quick time index needs cp, dt and the delay of ordinary magnitude, so that no reciprocal or
// product leaves the range where the error bound holds.
bool ordinary(const CellRow& c) {
  const auto normal = [](double x) { return std::fabs(x) > 0x1p-300 && std::fabs(x) < 0x1p300; };
  return normal(c.cp) && normal(c.dt) && std::fabs(c.delay) < 0x1p300;
}
#endif

}  // namespace

std::int32_t cell_row(const CellRow& c, const double* xs, const double* tau, std::size_t n, Isa isa,
                      bool& stop) {
#ifdef VEMBA_X86
  if (c.alpha == 0 && isa == Isa::Avx2) {
    const bool quick = ordinary(c);
    if (tau)
      return quick ? row_avx2<true, true>(c, xs, tau, n, stop)
                   : row_avx2<false, true>(c, xs, tau, n, stop);
    return quick ? row_avx2<true, false>(c, xs, nullptr, n, stop)
                 : row_avx2<false, false>(c, xs, nullptr, n, stop);
  }
#else
  (void)isa;
#endif
  return row_scalar(c, xs, tau, n, stop);
}

// --- The kernel.

CellKernel::CellKernel(std::shared_ptr<const Surface> surface, const CellMedium& m, Isa isa)
    : surface_(std::move(surface)), m_(m), isa_(isa), two_pi_(2 * (4 * std::atan(1.0))) {}

std::int32_t CellKernel::operator()(double x, double y, double z, double delay, double* h,
                                    std::int32_t level) {
  if (m_.nt > 0) std::memset(h, 0, sizeof(double) * static_cast<std::size_t>(m_.nt));
  const double z2 = z * z;
  const bool z_first = surface_->spec().z_before_y;
  std::int32_t result = 0;
  bool stop = false;
  surface_->visit(scratch_, [&](double ys, const double* xs, const double* tau, std::size_t n) {
    const double dy2 = (y - ys) * (y - ys);
    const CellRow c{x,
                    z_first ? z2 : dy2,
                    z_first ? dy2 : z2,
                    delay,
                    m_.cp,
                    m_.dt,
                    m_.strength,
                    two_pi_,
                    m_.alpha,
                    m_.nt,
                    h,
                    level,
                    &att_};
    const std::int32_t res = cell_row(c, xs, tau, n, isa_, stop);
    if (res != 0) result = res;
    return !stop && !interrupted();
  });
  return result;
}

}  // namespace vemba
