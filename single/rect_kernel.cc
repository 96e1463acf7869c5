#include "rect_kernel.h"

#include <cmath>
#include <cstring>

#include "frame.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEMBA_X86 1
#endif

namespace vemba {
namespace {

// Centres handled between two looks at the interrupt flag (and the length of the prepared head).
constexpr std::size_t CHUNK = 4096;

// What every cell of one row of one point needs.
struct Row {
  double x, dy2, z2, delay;
  double cp, dt, strength, two_pi, alpha;
  std::int32_t nt;
  double* h;
  std::int32_t level;
  AttScratch* att;
};

// A cell whose rounded sample index is t: adds its amplitude (or pulse) when in bounds, else
// reports it; returns 0 or the report's result and sets stop at the stopping levels (the row
// functions also set it when the call is interrupted).
inline std::int32_t land(const Row& c, double r, double t, double amp, bool& stop) {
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

std::int32_t row_scalar(const Row& c, const double* xs, std::size_t n, bool& stop) {
  std::int32_t result = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double d = c.x - xs[k];
    const double r = std::sqrt(d * d + c.dy2 + c.z2);
    const double t = sample_round((r * 1000 / c.cp - c.delay) / c.dt);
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
  __m256d x, dy2, z2, thousand, cp, delay, dt, strength, two_pi;
  __m256d inv_cp, inv_dt, abs_delay, tie_scale;  // for the quick time index
  __m128i nt, minus_one;
};

// Cells xs[0 .. 3]: their amplitudes into a and sample indexes into i; returns the mask of the
// lanes in bounds (0xF when all are). The amplitudes follow the scalar order of operations,
// without contraction into fused multiply-adds (sqrt and division are exact in both), so every
// lane gets the bits of the scalar code; the indexes are the scalar ones too (see Quick).
template <bool Quick>
__attribute__((target("avx2"), always_inline)) inline int four_cells(const RowVec& v,
                                                                     const double* xs, double* a,
                                                                     std::int32_t* i) {
  const __m256d d = _mm256_sub_pd(v.x, _mm256_loadu_pd(xs));
  const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(d, d), v.dy2), v.z2));
  __m256d t;
  if (Quick) {
    // The time index by multiplications with the reciprocals of cp and dt. It differs from the
    // divided one by less than 11 * 2^-53 * (|tof| + |delay|) / |dt|; where it lies farther than
    // 2^-48 * (|tof| + |delay|) / |dt| from every half-integer, both round to the same integer
    // (and neither is a tie). Anywhere else, and for NaN, the lanes take the divisions.
    const __m256d tof = _mm256_mul_pd(_mm256_mul_pd(r, v.thousand), v.inv_cp);
    t = _mm256_mul_pd(_mm256_sub_pd(tof, v.delay), v.inv_dt);
    const __m256d sign = _mm256_set1_pd(-0.0), half = _mm256_set1_pd(0.5);
    const __m256d frac = _mm256_sub_pd(t, _mm256_floor_pd(t));
    const __m256d gap = _mm256_andnot_pd(sign, _mm256_sub_pd(frac, half));
    const __m256d error = _mm256_add_pd(
        _mm256_mul_pd(_mm256_add_pd(_mm256_andnot_pd(sign, tof), v.abs_delay), v.tie_scale),
        _mm256_set1_pd(0x1p-700));
    if (_mm256_movemask_pd(_mm256_cmp_pd(gap, error, _CMP_GT_OQ)) != 0xF)
      t = _mm256_div_pd(
          _mm256_sub_pd(_mm256_div_pd(_mm256_mul_pd(r, v.thousand), v.cp), v.delay), v.dt);
  } else {
    t = _mm256_div_pd(
        _mm256_sub_pd(_mm256_div_pd(_mm256_mul_pd(r, v.thousand), v.cp), v.delay), v.dt);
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
template <int U, bool Quick>
__attribute__((target("avx2"), always_inline)) inline std::size_t blocks(
    const RowVec& v, const Row& c, const double* xs, std::size_t n, std::int32_t& result,
    bool& stop) {
  double* const h = c.h;
  std::size_t k = 0;
  for (; k + 4 * U <= n; k += 4 * U) {
    alignas(32) double a[4 * U];
    alignas(32) std::int32_t i[4 * U];
    int all = 0xF;
    for (int u = 0; u < U; ++u) all &= four_cells<Quick>(v, xs + k + 4 * u, a + 4 * u, i + 4 * u);
    if (all == 0xF) {
      for (int l = 0; l < 4 * U; ++l) h[i[l]] += a[l];
      continue;
    }
    const std::int32_t res = row_scalar(c, xs + k, 4 * U, stop);
    if (res != 0) result = res;
    if (stop) break;
  }
  return k;
}

template <bool Quick>
__attribute__((target("avx2"))) std::int32_t row_avx2(const Row& c, const double* xs, std::size_t n,
                                                      bool& stop) {
  const RowVec v{_mm256_set1_pd(c.x),
                 _mm256_set1_pd(c.dy2),
                 _mm256_set1_pd(c.z2),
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
  std::size_t k = blocks<3, Quick>(v, c, xs, n, result, stop);
  if (stop) return result;
  k += blocks<1, Quick>(v, c, xs + k, n - k, result, stop);
  if (stop) return result;
  const std::int32_t res = row_scalar(c, xs + k, n - k, stop);
  return res != 0 ? res : result;
}

// The quick time index needs cp, dt and the delay of ordinary magnitude, so that no reciprocal or
// product leaves the range where the error bound holds.
bool ordinary(const Row& c) {
  const auto normal = [](double x) {
    return std::fabs(x) > 0x1p-300 && std::fabs(x) < 0x1p300;
  };
  return normal(c.cp) && normal(c.dt) && std::fabs(c.delay) < 0x1p300;
}
#endif

}  // namespace

bool RectKernel::too_fine(double side, double step) {
  // Up to 2^50 cells a side, every centre is at most 2^49 + 1 steps from 0, so a step is at
  // least 8 units in the last place of any centre and each addition moves it on. The quotient
  // only overflows (to infinity, refused) when the side is far more than 2^50 steps.
  return side > 0 && side / step > 1125899906842624.0;
}

RectKernel::RectKernel(const RectParams& p, Isa isa)
    : p_(p), isa_(isa), strength_(p.dx * p.dy * p.v), two_pi_(2 * (4 * std::atan(1.0))) {
  auto head = std::make_shared<std::vector<double>>();
  double xs = -p.a / 2 + p.dx / 2;
  for (; xs <= p.a / 2 && head->size() < CHUNK; xs += p.dx) head->push_back(xs);
  more_ = xs <= p.a / 2;
  next_ = xs;
  head_ = std::move(head);
}

std::int32_t RectKernel::row(const double* xs, std::size_t n, double x, double dy2, double z2,
                             double delay, double* h, std::int32_t level, bool& stop) {
  const Row c{x,       dy2,      z2,    delay, p_.cp, p_.dt, strength_,
              two_pi_, p_.alpha, p_.nt, h,     level, &att_};
#ifdef VEMBA_X86
  if (p_.alpha == 0 && isa_ == Isa::Avx2)
    return ordinary(c) ? row_avx2<true>(c, xs, n, stop) : row_avx2<false>(c, xs, n, stop);
#endif
  return row_scalar(c, xs, n, stop);
}

std::int32_t RectKernel::operator()(double x, double y, double z, double delay, double* h,
                                    std::int32_t level) {
  if (p_.nt > 0) std::memset(h, 0, sizeof(double) * static_cast<std::size_t>(p_.nt));
  const double z2 = z * z;
  std::int32_t result = 0;
  bool stop = false;
  const auto keep = [&result](std::int32_t r) {
    if (r != 0) result = r;
  };
  for (double ys = -p_.b / 2 + p_.dy / 2; ys <= p_.b / 2; ys += p_.dy) {
    const double dy2 = (y - ys) * (y - ys);
    keep(row(head_->data(), head_->size(), x, dy2, z2, delay, h, level, stop));
    if (stop) return result;
    // Rows longer than the head: the later centres by the same repeated addition, a chunk at a
    // time, looking at the interrupt flag between chunks.
    for (double xs = next_; more_ && xs <= p_.a / 2;) {
      chunk_.clear();
      for (; xs <= p_.a / 2 && chunk_.size() < CHUNK; xs += p_.dx) chunk_.push_back(xs);
      keep(row(chunk_.data(), chunk_.size(), x, dy2, z2, delay, h, level, stop));
      if (stop || interrupted()) return result;
    }
    if (interrupted()) return result;
  }
  return result;
}

std::int32_t rect_kernel(double x, double y, double z, double a, double b, double dx, double dy,
                         double dt, std::int32_t nt, double delay, double v, double cp,
                         double alpha, double* h, std::int32_t level) {
  RectKernel k({a, b, dx, dy, dt, nt, v, cp, alpha});
  return k(x, y, z, delay, h, level);
}

}  // namespace vemba
