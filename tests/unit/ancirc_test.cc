// ancirc and anscirc called by name through the standalone host: their texts, the plateaus, the
// half interval at the start, the sub-interval count, and empty shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using testing_calls::Inputs;
using testing_calls::interrupted_call;
using testing_calls::run_ok;

// Builds the argument list in call order: points, radius R, {dt, nt}, a zero delay, {v, cp} and,
// when asked for, the sub-interval count n. The default n = -1 leaves the sixth argument out,
// which gives the five arguments ancirc takes; anscirc needs n passed.
Inputs circ(const std::vector<double>& points, double R = 5,
            std::vector<double> sampling = {0.01, 2000}, std::vector<double> vcp = {1, 1500},
            double n = -1) {
  Inputs in;
  // Three values make a point, so an empty list becomes a 0 x 3 matrix, a valid call with no
  // points.
  in.add(standalone::matrix(points.size() / 3, 3, points));
  in.add(standalone::scalar(R));
  in.add(standalone::matrix(1, sampling.size(), sampling));
  in.add(standalone::scalar(0));
  in.add(standalone::matrix(1, vcp.size(), vcp));
  // NaN compares false with 0, so without its own test it would be left out and the call would
  // fail on the argument count instead of on the interval check.
  if (n >= 0 || std::isnan(n) || std::isinf(n)) in.add(standalone::scalar(n));
  return in;
}

// Each row starts from a valid point and spoils one thing, so the exact text compared below can
// only come from the check that row is meant for.
TEST(Ancirc, BadCallsRaiseTheirMessageInTestOrder) {
  const struct {
    std::string name;
    int nlhs;
    std::function<Inputs()> make;
    std::string message;
  } cases[] = {
      {"ancirc", 1,
       [] {
         return circ({0, 0, 20}).drop();
       },
       "ancirc requires 5 input arguments!"},
      {"ancirc", 2,
       [] {
         return circ({0, 0, 20});
       },
       "Too many output arguments for ancirc!"},
      {"anscirc", 1,
       [] {
         return circ({0, 0, 20});
       },
       "anscirc requires 6 input arguments!"},
      {"anscirc", 2,
       [] {
         return circ({0, 0, 20}, 5, {0.01, 10}, {1, 1500}, 4);
       },
       "Too many output arguments for anscirc!"},
      {"ancirc", 1,
       [] {
         return circ({0, 0, 20}).set(0, standalone::matrix(3, 2));
       },
       "Argument 1 must be a (number of observation points) x 3 matrix!"},
      {"ancirc", 1,
       [] {
         return circ({0, 0, 20}).set(1, standalone::row({1, 2}));
       },
       "Argument 2 must be a scalar!"},
      {"ancirc", 1,
       [] {
         return circ({0, 0, 20}).set(2, standalone::row({1, 2, 3}));
       },
       "Argument 3 must be a vector of length 2!"},
      {"ancirc", 1,
       [] {
         // Two delays for one point are neither a scalar nor one per point.
         return circ({0, 0, 20}).set(3, standalone::row({0, 0}));
       },
       "Argument 4 must be a scalar or a vector with a length equal to the number of observation "
       "points!"},
      {"ancirc", 1,
       [] {
         return circ({0, 0, 20}).set(4, standalone::scalar(1));
       },
       "Argument 5 must be a vector of length 2!"},
      {"anscirc", 1,
       [] {
         return circ({0, 0, 20}, 5, {0.01, 10}, {1, 1500}, 4).set(5, standalone::row({1, 2}));
       },
       "Argument 6 must be a scalar!"},
      {"anscirc", 1,
       [] {
         return circ({0, 0, 20}, 5, {0.01, 10}, {1, 1500}, 0.5);
       },
       "Number of intervals (argument 6) must be larger than one !"},
      {"anscirc", 1,
       [] {
         return circ({0, 0, 20}, 5, {0.01, 10}, {1, 1500}, std::nan(""));
       },
       "Number of intervals (argument 6) must be larger than one !"},
      {"anscirc", 1,
       [] {
         // Infinity passes the larger-than-one check and has a text of its own, unlike NaN, which
         // shares the text of 0.5.
         return circ({0, 0, 20}, 5, {0.01, 10}, {1, 1500}, INFINITY);
       },
       "Argument 6 must be a finite number of intervals!"},
  };
  for (const auto& c : cases) {
    const Inputs in = c.make();
    const standalone::Call r = standalone::call(c.name, c.nlhs, in.list());
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
  }
  // The lower limit is inclusive: 0.5 is refused above, while a count of exactly 1 must run.
  EXPECT_FALSE(run_ok("anscirc", circ({0, 0, 20}, 5, {0.01, 10}, {1, 1500}, 1)).empty());
}

TEST(Ancirc, PlateausEdgesAndTheFirstHalfInterval) {
  // On the axis at 20 mm: cp from z / cp (13.33 us) up to, not including, sqrt(R^2 + z^2) / cp.
  const std::vector<double> axis = run_ok("ancirc", circ({0, 0, 20}));
  const double edge = std::sqrt(25.0 + 400.0) / 1500 * 1000;
  for (int j = 1334; j < static_cast<int>(edge / 0.01); ++j) ASSERT_EQ(axis[j], 1500) << j;
  EXPECT_EQ(axis[1333], 0);
  EXPECT_EQ(axis[static_cast<int>(edge / 0.01) + 1], 0);
  // Off the axis no sample is not a number, inside or outside the shadow.
  for (double x : {2.0, 4.999, 5.0, 7.0}) {
    for (double s : run_ok("ancirc", circ({x, 0, 20}))) ASSERT_FALSE(std::isnan(s)) << x;
    for (double s : run_ok("anscirc", circ({x, 0, 20}, 5, {0.01, 2000}, {1, 1500}, 8)))
      ASSERT_FALSE(std::isnan(s)) << x;
  }
  // Above the rim, with a sample at the first arrival z / cp (7 us) itself: half of v cp there
  // (the argument's limit, not 0 / 0), and no sample that is not a number.
  for (const std::vector<double>& p : {std::vector<double>{0, 5, 10.5}, {5, 0, 10.5}}) {
    const std::vector<double> rim = run_ok("ancirc", circ(p));
    EXPECT_EQ(rim[699], 0);
    EXPECT_NEAR(rim[700], 750, 1e-9);
    for (double s : rim) ASSERT_FALSE(std::isnan(s));
  }
  // The mean over an interval on the plateau is v cp to rounding; at j = 0 with no delay only
  // [0, dt/2] is integrated, and still divided by dt.
  const std::vector<double> mean =
      run_ok("anscirc", circ({0, 0, 20}, 5, {0.01, 2000}, {2, 1500}, 1));
  EXPECT_NEAR(mean[1340], 3000, 1e-9);
  const std::vector<double> start = run_ok("anscirc", circ({1, 0, 0}, 5, {0.01, 4}, {1, 1500}, 4));
  EXPECT_NEAR(start[0], 750, 1e-9);
  EXPECT_NEAR(start[1], 1500, 1e-9);
}

TEST(Ancirc, AnEnormousIntervalCountStaysInterruptible) {
  // 1e12 sub-intervals (taken as 2^31 - 1) for a sample on the edges' arrivals.
  const standalone::Call c =
      interrupted_call("anscirc", circ({3, 0, 20}, 5, {0.01, 2000}, {1, 1500}, 1e12), false);
  EXPECT_EQ(c.error, "CTRL-C pressed!\n");
  // The interrupt must be used up by the call it stopped; left pending, it could disturb later
  // calls in this process.
  EXPECT_FALSE(standalone::interrupt_pending());
}

// Results have nt rows and one column per point, and an empty dimension must keep the size of the
// other: 30 x 0 without points, 0 x 1 without samples.
TEST(Ancirc, EmptyResultsHaveTheirShape) {
  for (const char* name : {"ancirc", "anscirc"}) {
    const double n = std::string(name) == "anscirc" ? 4 : -1;
    const standalone::Call none =
        standalone::call(name, 1, circ({}, 5, {0.01, 30}, {1, 1500}, n).list());
    // A failed call may have no output to measure, so the test stops here before reading out[0].
    ASSERT_FALSE(none.failed) << none.error;
    EXPECT_EQ(mxGetM(none.out[0].get()), 30u);
    EXPECT_EQ(mxGetN(none.out[0].get()), 0u);
    const standalone::Call empty =
        standalone::call(name, 1, circ({0, 0, 20}, 5, {0.01, 0}, {1, 1500}, n).list());
    ASSERT_FALSE(empty.failed) << empty.error;
    EXPECT_EQ(mxGetM(empty.out[0].get()), 0u);
    EXPECT_EQ(mxGetN(empty.out[0].get()), 1u);
  }
}

}  // namespace
