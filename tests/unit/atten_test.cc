// The attenuated pulse and the in-process inverse DFT.
#include "atten.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "standalone.h"

namespace {

using vemba::att_accumulate;
using vemba::att_accumulate_col;

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// Index of the first largest sample, so on a tie the earliest one counts; an empty vector gives 0.
std::size_t peak(const std::vector<double>& v) {
  return static_cast<std::size_t>(std::max_element(v.begin(), v.end()) - v.begin());
}

TEST(Attenuation, PulseHasTheCellsAreaAndArrivesAtItsSample) {
  for (std::int32_t nt : {64, 255, 1000, 4096}) {
    std::vector<double> h(nt, 0.0);
    att_accumulate(0.5, 30, nt / 4, 0.01, 1500, h.data(), nt, 2.5);
    // The sum of a column is bin 0 of its spectrum, which attenuation leaves at the full area;
    // only the shape of the pulse may change with nt.
    EXPECT_NEAR(sum(h), 2.5, 1e-9 * 2.5) << nt;
    // Attenuation delays the peak only a little past the arrival and never before it.
    EXPECT_GE(peak(h), static_cast<std::size_t>(nt / 4));
    EXPECT_LT(peak(h), static_cast<std::size_t>(nt / 4 + 20));
  }
}

TEST(Attenuation, WithoutAttenuationThePulseIsTheShiftedImpulseWrappingAround) {
  const std::int32_t nt = 50;
  // The landing sample is it modulo nt, taken non-negative: 53 - 50 = 3, and -52 + 2 * 50 = 48.
  const struct {
    std::int32_t it, lands;
  } cases[] = {{0, 0}, {7, 7}, {49, 49}, {50, 0}, {53, 3}, {-1, 49}, {-52, 48}};
  for (const auto& c : cases) {
    // Starting from ones shows that the pulse is added to the column: 1 + 3 = 4 where it lands, 1
    // elsewhere.
    std::vector<double> h(nt, 1.0);
    att_accumulate(0, 30, c.it, 0.01, 1500, h.data(), nt, 3.0);
    for (std::int32_t k = 0; k < nt; ++k)
      EXPECT_NEAR(h[k], k == c.lands ? 4.0 : 1.0, 1e-12) << "it " << c.it << ", k " << k;
  }
}

TEST(Attenuation, OneSampleColumnsTakeTheWholeArea) {
  double h = 0.25;
  // Sample 17 wraps to the only one there is. 0.25 + 2 is exact in binary, hence the exact
  // comparison.
  att_accumulate(0.5, 30, 17, 0.01, 1500, &h, 1, 2.0);
  EXPECT_EQ(h, 2.25);
}

TEST(Attenuation, NyquistBinOfFourSamples) {
  // Bins 1 and 2 are filled; with the imaginary part of the Nyquist bin not entering the real
  // result, the column equals the direct inverse DFT of the spectrum's real-symmetric part.
  const double pi = 4 * std::atan(1.0);
  // The same depth and time step as the 30 and 0.01 passed below, here in metres and seconds.
  const double a = 0.5 / 86860, r_m = 0.03, dt_s = 1e-8;
  std::vector<double> expected(4, 0.0);
  for (int k = 0; k < 4; ++k) {
    double x = 1;  // bin 0
    for (int i = 1; i <= 2; ++i) {
      const double w = (2 * pi / 4) * i * (1 / dt_s);
      const double mag = std::exp(-(a * r_m) * w / (2 * pi));
      // The logarithm's argument is 1 / (0.475 i), so L stays positive through the Nyquist bin:
      // about 0.744 for bin 1 and 0.051 for bin 2.
      const double L = std::log(1 / (w * (dt_s * 0.95 / pi)));
      // The last term delays by one sample: for bin 1 it is pi / 2, which cancels angle at k = 1.
      const double phase = -(w * r_m * a / (pi * pi) * L) - w * (1 * dt_s);
      const double angle = 2 * pi * i * k / 4;
      // Bin 1 counts twice because its conjugate, bin 3, adds the same real part; bin 2 is its own
      // mirror and counts once.
      x += (i == 2 ? 1 : 2) * mag * std::cos(phase + angle);
    }
    expected[k] = x / 4;
  }
  std::vector<double> h(4, 0.0);
  att_accumulate(0.5, 30, 1, 0.01, 1500, h.data(), 4, 1.0);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(h[k], expected[k], 1e-14) << k;
}

TEST(Attenuation, BothOrdersOfOperationsAgreeToRounding) {
  const std::int32_t nt = 777;
  std::vector<double> one(nt, 0.0), cols(3 * nt, 0.0);
  att_accumulate(0.8, 42, 300, 0.02, 1500, one.data(), nt, 1.5);
  att_accumulate_col(0.8, 42, 300, 0.02, 1500, cols.data(), nt, 1.5, 2);
  for (std::int32_t k = 0; k < nt; ++k) {
    // Column index 2 starts at offset 2 * nt; the first column must stay exactly zero.
    EXPECT_NEAR(cols[2 * nt + k], one[k], 1e-12);
    EXPECT_EQ(cols[k], 0.0);
  }
}

TEST(InverseDft, MatchesTheHostInverseTransform) {
  std::mt19937 rng(3);
  std::normal_distribution<double> g;
  for (std::int32_t n : {1, 2, 5, 16, 97, 128}) {
    // A spectrum with bin n - j the conjugate of bin j.
    std::vector<double> re(n), im(n);
    for (std::int32_t j = 0; j <= n / 2; ++j) {
      re[j] = g(rng);
      // Bin 0 and, for even n, bin n / 2 are their own mirrors, so they must be real for the
      // inverse to be real.
      im[j] = (j == 0 || 2 * j == n) ? 0 : g(rng);
      // The modulo keeps j = 0 on bin 0 instead of writing past the end at n.
      re[(n - j) % n] = re[j];
      im[(n - j) % n] = -im[j];
    }
    std::vector<double> mine(n);
    // ifft divides by n, so agreement also fixes the scale of inverse_dft.
    vemba::inverse_dft(re.data(), im.data(), mine.data(), n);

    standalone::Array x = standalone::complex_matrix(n, 1, re, im);
    mxArray* in[] = {x.get()};
    mxArray* out[1] = {nullptr};
    mexCallMATLAB(1, out, 1, in, "ifft");
    const std::vector<double> host = standalone::values(out[0]);
    // The caller owns what mexCallMATLAB returns; host already holds a copy of the values.
    mxDestroyArray(out[0]);
    for (std::int32_t k = 0; k < n; ++k) EXPECT_NEAR(mine[k], host[k], 1e-13) << n << ", " << k;
  }
}

}  // namespace
