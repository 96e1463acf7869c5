// The gathered attenuated columns: the series' remainder and term count, the bound a column
// reports against its error, bands beyond the budget, and cancelling amplitudes.
#include "att_gather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "cells.h"
#include "pistons.h"
#include "standalone.h"

namespace {

using namespace vemba;

TEST(AttSeries, RemainderBoundsTheTruncatedExponentialAndTermsAreTheFewestThatMeetIt) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> angle(0, 2 * 3.14159265358979);
  for (double x : {0.0, 1e-3, 0.05, 0.3, 1.0, 2.5}) {
    for (double tol : {1e-4, 1e-10, 1e-15}) {
      const int K = att_terms(x, tol);
      EXPECT_LE(att_remainder(x, K), tol) << x << ", " << tol;
      if (K > 1) {
        EXPECT_GT(att_remainder(x, K - 1), tol) << x << ", " << tol;
      }
      // The series after K terms anywhere on |z| = x, summed in long double (which rounds the
      // exponential to some 1e-19 of it).
      for (int trial = 0; trial < 20; ++trial) {
        const std::complex<long double> z = std::polar<long double>(x, angle(rng));
        std::complex<long double> term = 1, partial = 0;
        for (int k = 0; k < K; ++k) {
          partial += term;
          term *= z / static_cast<long double>(k + 1);
        }
        const double error = static_cast<double>(std::abs(std::exp(z) - partial));
        EXPECT_LE(error, att_remainder(x, K) + 1e-18 * std::exp(x)) << x << ", " << K;
      }
    }
  }
  // Where no term count reaches the tolerance: every term, and no bound.
  EXPECT_EQ(att_terms(40, 1e-10), ATT_MAX_TERMS);
  EXPECT_EQ(att_terms(std::nan(""), 1), ATT_MAX_TERMS);
  EXPECT_TRUE(std::isinf(att_remainder(40, ATT_MAX_TERMS)));
}

// A 6 x 4 mm piston of 0.2 mm cells, attenuation alpha, nt samples of 0.02 us, histograms of at
// most budget bytes at once.
struct Slab {
  double alpha;
  std::int32_t nt = 1200;
  std::size_t budget = std::size_t(16) << 20;
  SurfaceLayout shape = rect_surface(6, 4, 0.2, 0.2);
  CellModel cells = CellModel::Point;
  CellKernel kernel(AttPath path) const {
    return CellKernel(std::make_shared<const Surface>(shape),
                      {0.02, nt, 1, 1500, alpha, 0.2 * 0.2, false, path, budget, cells});
  }
};

double peak(const std::vector<double>& h) {
  double p = 0;
  for (double v : h) p = std::max(p, std::fabs(v));
  return p;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (std::size_t k = 0; k < a.size(); ++k) d = std::max(d, std::fabs(a[k] - b[k]));
  return d;
}

TEST(AttGather, EveryColumnIsWithinTheBoundItReportsAndMoreTermsLowerIt) {
  // A near point, its cells in several bands at alpha 5, with every term count.
  for (double alpha : {0.5, 5.0}) {
    const Slab p{alpha};
    CellKernel reference = p.kernel(AttPath::Pulses), k = p.kernel(AttPath::Gathered);
    const double x = 1, y = 0.5, z = 3, delay = 0;
    std::vector<double> expected(p.nt), h(p.nt);
    reference(x, y, z, delay, expected.data(), ERR_STOP);
    const Surface surface(p.shape);
    double last = INFINITY;
    for (int terms = 1; terms <= ATT_MAX_TERMS; ++terms) {
      const CellKernel::Gathered g = k.gather(
          surface_box(p.shape), x, y, z, h.data(), ERR_STOP, 0, terms, [&](std::int32_t level) {
            return k.element(surface, x, y, z, delay, 0, 0.2 * 0.2, h.data(), level);
          });
      ASSERT_FALSE(g.stopped);
      const double error = distance(h, expected);
      EXPECT_LE(error, g.bound + 1e-13 * peak(expected)) << alpha << ", " << terms << " terms";
      EXPECT_LE(g.bound, last) << alpha << ", " << terms << " terms";
      last = g.bound;
      if (terms == 1) {
        EXPECT_GT(error, 1e-6 * peak(expected)) << "one term is far off";
      }
    }
    EXPECT_LT(last, 1e-13 * peak(expected));
    // The kernel's own choice meets 1e-10 of the column's peak.
    k(x, y, z, delay, h.data(), ERR_STOP);
    EXPECT_LE(distance(h, expected), 1e-10 * peak(expected));
    EXPECT_LE(k.last_bound(), 0.5e-10 * peak(expected));
  }
}

TEST(AttGather, BandsBeyondTheBudgetTakeMorePassesAndReportEveryCellOnce) {
  // At alpha 5 the cells of a point 1 mm away fill three bands: with room for one band at a
  // time, each takes a pass over the cells. The column ends 1.9 us after the nearest arrival:
  // later cells are reported, once each, in cell order, in the first pass only.
  Slab one{5};
  one.nt = 100;
  one.budget = 1;
  Slab all = one;
  all.budget = std::size_t(16) << 20;
  for (const Slab& p : {one, all}) {
    CellKernel reference = p.kernel(AttPath::Pulses), k = p.kernel(AttPath::Gathered);
    std::vector<double> expected(p.nt), h(p.nt);
    standalone::take_console();
    EXPECT_EQ(reference(0.5, 0, 1, 0.6, expected.data(), ERR_WARN), ERR_WARN);
    const std::string reports = standalone::take_console();
    EXPECT_EQ(k(0.5, 0, 1, 0.6, h.data(), ERR_WARN), ERR_WARN);
    EXPECT_EQ(standalone::take_console(), reports);
    EXPECT_NE(reports.find("SIR out of bounds"), std::string::npos);
    EXPECT_LE(distance(h, expected), 1e-10 * peak(expected)) << p.budget;
  }
}

// The exact samples of a rectangle, a disc and a line, each cut into parts attenuated at their
// own distances: gathered, they are the pulses' column to 1e-10 of its peak, with a delay that
// puts the arrivals' ends out of the column (reported alike).
TEST(AttGather, ExactSamplesGatheredAreTheirPulses) {
  for (const SurfaceLayout& shape :
       {rect_surface(6, 4, 0.2, 0.2), circ_surface(2.5, 0.2, 0.2), line_surface(5, 0.05)}) {
    for (double alpha : {0.5, 5.0}) {
      Slab p{alpha};
      p.shape = shape;
      p.cells = CellModel::Exact;
      p.nt = 300;
      CellKernel reference = p.kernel(AttPath::Pulses), k = p.kernel(AttPath::Gathered);
      for (const double delay : {2.0, 3.1}) {
        std::vector<double> expected(p.nt), h(p.nt);
        standalone::take_console();
        const std::int32_t r0 = reference(1, 0.5, 3, delay, expected.data(), ERR_WARN);
        const std::string reports = standalone::take_console();
        EXPECT_EQ(k(1, 0.5, 3, delay, h.data(), ERR_WARN), r0);
        EXPECT_EQ(standalone::take_console(), reports);
        EXPECT_EQ(reports.find("SIR out of bounds") != std::string::npos, delay > 3) << delay;
        EXPECT_GT(peak(expected), 0);
        EXPECT_LE(distance(h, expected), 1e-10 * peak(expected)) << alpha << ", " << delay;
      }
    }
  }
}

}  // namespace

