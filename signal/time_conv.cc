#include "time_conv.h"

#include <algorithm>

namespace vemba {
namespace {

// The lanes of the loop compiled for every processor: one double each.
struct Scalar {
  using V = double;
  static constexpr int width = 1;
  static double zero() { return 0.0; }
  static double set(double x) { return x; }
  static double load(const double* p) { return *p; }
  static void store(double* p, double x) { *p = x; }
  static double add(double x, double y) { return x + y; }
  static double sub(double x, double y) { return x - y; }
  static double mul(double x, double y) { return x * y; }
  static bool valid(std::int64_t first, std::int32_t m) { return first >= 0 && first < m; }
  static double pick(bool mask, double yes, double no) { return mask ? yes : no; }
};

}  // namespace

std::size_t conv_work_length(std::int32_t m) {
  return static_cast<std::size_t>(std::max<std::int32_t>(m, 0)) + 2 * CONV_PAD;
}

void conv_column(const double* a, std::int32_t m, const double* b, std::int32_t k, double* y,
                 Accumulate mode, double* work, Isa isa, ConvLoop loop) {
  const bool keep = mode != Accumulate::Set;
  if (m <= 0 || k <= 0) {
    // No terms: "=" leaves zeros, "+=" and "-=" leave the column as it is.
    const std::int64_t len = static_cast<std::int64_t>(m) + k - 1;
    if (!keep && len > 0) std::fill_n(y, len, 0.0);
    return;
  }
  // The signal between zeros, so that a block may read past either end of the column.
  std::fill_n(work, CONV_PAD, 0.0);
  std::copy_n(a, m, work + CONV_PAD);
  std::fill_n(work + CONV_PAD + m, CONV_PAD, 0.0);
  const ConvJob job{work + CONV_PAD, m, b, k, y, keep, mode == Accumulate::Subtract, loop};
#ifdef VEMBA_X86
  if (isa == Isa::Avx2) return conv_loops_avx2(job);
#else
  (void)isa;
#endif
  conv_loops<Scalar, 8>(job);
}

void conv_column_plain(const double* a, std::int32_t m, const double* b, std::int32_t k, double* y,
                       Accumulate mode) {
  const std::int64_t len = static_cast<std::int64_t>(m) + k - 1;
  if (mode == Accumulate::Set && len > 0) std::fill_n(y, len, 0.0);
  for (std::int64_t i = 0; i < m; ++i) {
    for (std::int64_t j = 0; j < k; ++j) {
      const double p = b[j] * a[i];
      if (mode == Accumulate::Subtract)
        y[i + j] = y[i + j] - p;
      else
        y[i + j] = p + y[i + j];
    }
  }
}

}  // namespace vemba
