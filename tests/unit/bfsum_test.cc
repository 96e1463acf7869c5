// bfsum and bfsum_arr called by name through the standalone host: the entries' texts in test
// order, the sample of each impulse (ties to even), out-of-bounds reports at every level, the
// array's centroid, and its focusing, steering and apodization as they reach the column.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;
using testing_calls::Inputs;
using testing_calls::interrupted_call;
using testing_calls::row;
using testing_calls::run_ok;
using testing_calls::same_bits;

// A bfsum call: points (column by column), [dt nt], delay (a column), cp, and the level if given.
Inputs bfsum_args(const std::vector<double>& points, double dt, double nt,
                  std::vector<double> delay = {0}, double cp = 1000, const char* level = nullptr) {
  Inputs in;
  in.add(standalone::matrix(points.size() / 3, 3, points));
  in.add(row({dt, nt}));
  in.add(standalone::matrix(delay.size(), 1, delay));
  in.add(standalone::scalar(cp));
  if (level) in.add(standalone::text(level));
  return in;
}

// A bfsum_arr call, every method "off" unless changed.
struct BeamArgs {
  std::vector<double> points = {0, 0, 0};
  std::vector<double> centres = {0, 0, 0};  // N x 3, column by column
  std::vector<double> timing = {1, 50};
  std::vector<double> delay = {0};
  double cp = 1000;
  std::string focus = "off";
  std::vector<double> focal = {20};
  std::string steer = "off";
  std::vector<double> angles = {0, 0};
  std::string apod = "off";
  std::vector<double> weights = {1};
  double p = 0;
  std::string level;  // none when empty

  Inputs inputs() const {
    Inputs in;
    in.add(standalone::matrix(points.size() / 3, 3, points));
    in.add(standalone::matrix(centres.size() / 3, 3, centres));
    in.add(row(timing));
    in.add(standalone::matrix(delay.size(), 1, delay));
    in.add(standalone::scalar(cp));
    in.add(standalone::text(focus));
    in.add(row(focal));
    in.add(standalone::text(steer));
    in.add(row(angles));
    in.add(standalone::text(apod));
    in.add(row(weights));
    in.add(standalone::scalar(p));
    if (!level.empty()) in.add(standalone::text(level));
    return in;
  }
};

// Elements on the z axis at the given depths: seen from the origin with cp = 1000 m/s and
// dt = 1 us, element i lands on the sample of its depth in mm.
std::vector<double> on_axis(const std::vector<double>& depths) {
  std::vector<double> c(2 * depths.size(), 0.0);
  c.insert(c.end(), depths.begin(), depths.end());
  return c;
}

// A column of nt samples with 1 at sample k (none when k < 0).
std::vector<double> impulse(std::size_t nt, long k) {
  std::vector<double> h(nt, 0.0);
  if (k >= 0) h[static_cast<std::size_t>(k)] = 1.0;
  return h;
}

struct Bad {
  int nlhs;
  std::function<Inputs()> make;
  std::string message, console = "";
};

void expect_refused(const std::string& name, const std::vector<Bad>& cases) {
  for (const Bad& b : cases) {
    const Inputs in = b.make();
    const standalone::Call r = standalone::call(name, b.nlhs, in.list());
    EXPECT_TRUE(r.failed) << b.message;
    EXPECT_EQ(r.error, b.message);
    EXPECT_EQ(r.console, b.console) << b.message;
    for (const Array& a : r.out) EXPECT_EQ(a, nullptr);
  }
}

// --- bfsum.

TEST(Bfsum, BadCallsRaiseTheirMessageInTestOrder) {
  const auto good = [] { return bfsum_args({0, 1, 0, 0, 5, 6}, 1, 20); };
  const auto set = [good](std::size_t k, std::function<Array()> arg) {
    return [good, k, arg] { return good().set(k, arg()); };
  };
  const std::string delay_msg =
      "Argument 3 must be a scalar or a vector with a length equal to the number of observation "
      "points!";
  expect_refused(
      "bfsum",
      {
          {1, [good] { return good().drop(); }, "bfsum requires 4 or 5 input arguments!"},
          // The input count is tested before the output count.
          {3, [good] { return good().drop(); }, "bfsum requires 4 or 5 input arguments!"},
          {1, [good] { return good().add(standalone::text("stop")).add(standalone::scalar(1)); },
           "bfsum requires 4 or 5 input arguments!"},
          {3, good, "Too many output arguments for bfsum!"},
          {1, set(0, [] { return standalone::matrix(2, 2); }),
           "Argument 1 must be a (number of observation points) x 3 matrix!"},
          {1,
           set(0,
               [] {
                 return standalone::of_class(Class::Single, {2, 3});
               }),
           "Argument 1 must be a double matrix!"},
          {1,
           set(1,
               [] {
                 return row({1, 20, 3});
               }),
           "Argument 2 must be a vector of length 2!"},
          {1, set(1, [] { return standalone::matrix(2, 2); }),
           "Argument 2 must be a vector of length 2!"},
          {1,
           set(1,
               [] {
                 return standalone::of_class(Class::Int32, {1, 2});
               }),
           "Argument 2 must be a double matrix!"},
          {1,
           set(2,
               [] {
                 return row({0, 0, 0});
               }),
           delay_msg},
          {1, set(2, [] { return standalone::matrix(0, 0); }), delay_msg},
          {1, set(2, [] { return standalone::sparse(1, 1); }),
           "Argument 3 must be a double matrix!"},
          {1,
           set(3,
               [] {
                 return row({1000, 1});
               }),
           "Argument 4 must be a scalar!"},
          {1, set(3, [] { return standalone::matrix(0, 1); }), "Argument 4 must be a scalar!"},
          {1,
           set(3,
               [] {
                 return standalone::of_class(Class::Logical, {1, 1});
               }),
           "Argument 4 must be a double matrix!"},
          {1, [good] { return good().add(standalone::scalar(1)); }, "Argument 5 must be a string"},
          {1, [good] { return good().add(standalone::text("Stop")); }, "Unknown error level!"},
          {1, [good] { return good().add(standalone::text("warn ")); }, "Unknown error level!"},
      });
}

TEST(Bfsum, TheImpulseLandsOnTheRoundedSampleOrIsReported) {
  // cp = 1000 m/s: a point z mm away arrives after z us.
  const struct {
    std::vector<double> point;
    double dt, nt, delay;
    long sample;       // -1: out of bounds
    std::string line;  // the report when out of bounds
  } cases[] = {
      {{0, 0, 3}, 0.5, 10, 0, 6, ""},  // r * 1000 / cp = 6 dt exactly
      {{3, 4, 0}, 0.25, 30, 0, 20, ""},
      {{0, 0, 12}, 0.125, 100, 0, 96, ""},
      {{0, 0, 2.5}, 1, 10, 0, 2, ""},  // ties go to the even neighbour
      {{0, 0, 3.5}, 1, 10, 0, 4, ""},
      {{0, 0, 10}, 1, 10, 4, 6, ""},  // the delay comes off the time of flight
      {{0, 0, 5}, 1, 5, 0, -1, "Delay out of bounds (offset = 1 samples)\n"},   // k = nt
      {{0, 0, 7}, 1, 5, 0, -1, "Delay out of bounds (offset = 3 samples)\n"},   // k = nt + 2
      {{0, 0, 1}, 1, 5, 4, -1, "Delay out of bounds (offset = -3 samples)\n"},  // k = -3
      {{0, 0, 4.5}, 1, 5, 0, 4, ""},  // 4.5 rounds to 4, the last sample
      {{0, 0, 5.5}, 1, 5, 0, -1, "Delay out of bounds (offset = 2 samples)\n"},
  };
  for (const auto& c : cases) {
    const std::string label = "z = " + std::to_string(c.point[2]) +
                              ", nt = " + std::to_string(c.nt) +
                              ", delay = " + std::to_string(c.delay);
    const auto with = [&](const char* level) {
      return standalone::call("bfsum", 2,
                              bfsum_args(c.point, c.dt, c.nt, {c.delay}, 1000, level).list());
    };
    const std::vector<double> h = impulse(static_cast<std::size_t>(c.nt), c.sample);
    const standalone::Call stop = with(nullptr);
    if (c.sample >= 0) {
      ASSERT_FALSE(stop.failed) << label << ": " << stop.error;
      EXPECT_EQ(standalone::values(stop.out[0].get()), h) << label;
      EXPECT_EQ(standalone::values(stop.out[1].get()), std::vector<double>{0}) << label;
      EXPECT_EQ(stop.console, "") << label;
      continue;
    }
    EXPECT_TRUE(stop.failed) << label;
    EXPECT_EQ(stop.error, "") << label;
    EXPECT_EQ(stop.console, c.line) << label;
    const standalone::Call warn = with("warn");
    ASSERT_FALSE(warn.failed) << label;
    EXPECT_EQ(warn.console, c.line) << label;
    EXPECT_EQ(standalone::values(warn.out[0].get()), h) << label;
    EXPECT_EQ(standalone::values(warn.out[1].get()), std::vector<double>{-2}) << label;
    const standalone::Call ignore = with("ignore");
    ASSERT_FALSE(ignore.failed) << label;
    EXPECT_EQ(ignore.console, "") << label;
    EXPECT_EQ(standalone::values(ignore.out[0].get()), h) << label;
    EXPECT_EQ(standalone::values(ignore.out[1].get()), std::vector<double>{-3}) << label;
  }
}

TEST(Bfsum, PointsTakeTheirOwnDelaysAndTheLevelKeepsTheOtherColumns) {
  // Three points at 10, 20 and 30 mm; per-point delays in any shape with three entries.
  const std::vector<double> P = {0, 0, 0, 0, 0, 0, 10, 20, 30};
  for (const std::function<Array()>& delays : {std::function<Array()>([] {
                                                 return standalone::matrix(3, 1, {1, 2, 3});
                                               }),
                                               std::function<Array()>([] {
                                                 return row({1, 2, 3});
                                               })}) {
    Inputs in = bfsum_args(P, 1, 40);
    in.set(2, delays());
    std::vector<double> expected = impulse(40, 9);
    for (long k : {18, 27}) {
      const std::vector<double> col = impulse(40, k);
      expected.insert(expected.end(), col.begin(), col.end());
    }
    EXPECT_EQ(run_ok("bfsum", in), expected);
  }
  // The middle point out of bounds: its column stays zero, the others are kept.
  for (const char* level : {"warn", "ignore"}) {
    const standalone::Call c =
        standalone::call("bfsum", 2, bfsum_args(P, 1, 15, {0, 0, 20}, 1000, level).list());
    ASSERT_FALSE(c.failed);
    std::vector<double> expected = impulse(15, 10);
    expected.resize(45, 0.0);
    expected[2 * 15 + 10] = 1.0;
    EXPECT_EQ(standalone::values(c.out[0].get()), expected) << level;
    const bool warn = std::string(level) == "warn";
    EXPECT_EQ(standalone::values(c.out[1].get()), std::vector<double>{warn ? -2.0 : -3.0});
    EXPECT_EQ(c.console, warn ? "Delay out of bounds (offset = 6 samples)\n" : "") << level;
  }
}

TEST(Bfsum, SampleCountsAndPointCountsShapeTheOutput) {
  const struct {
    std::vector<double> points;
    double nt;
    std::size_t rows, cols;
    std::string console;  // at "warn"
  } cases[] = {
      {{0, 0, 5}, 100.9, 100, 1, ""},  // nt truncated toward zero
      {{0, 0, 5}, 20.999, 20, 1, ""},
      // No samples: every point is out of bounds, by k + 1.
      {{0, 0, 0, 0, 5, 8},
       0,
       0,
       2,
       "Delay out of bounds (offset = 6 samples)\nDelay out of bounds (offset = 9 samples)\n"},
      {{0, 0, 5}, 0.7, 0, 1, "Delay out of bounds (offset = 6 samples)\n"},
      {{}, 64, 64, 0, ""},  // no points
  };
  for (const auto& c : cases) {
    const standalone::Call r =
        standalone::call("bfsum", 2, bfsum_args(c.points, 1, c.nt, {0}, 1000, "warn").list());
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(mxGetM(r.out[0].get()), c.rows) << c.nt;
    EXPECT_EQ(mxGetN(r.out[0].get()), c.cols) << c.nt;
    EXPECT_EQ(r.console, c.console) << c.nt;
    EXPECT_EQ(standalone::values(r.out[1].get()),
              std::vector<double>{c.console.empty() ? 0.0 : -2.0});
  }
}

TEST(Bfsum, TimesThatAreNoNumberOrHugeAreOutOfBoundsAndNeverWritten) {
  const struct {
    std::vector<double> point;
    double dt, cp;
    std::string line;
  } cases[] = {
      // 0 / 0 and NaN coordinates count as the 32-bit range's lower end.
      {{0, 0, 0}, 1, 0, "Delay out of bounds (offset = -2147483648 samples)\n"},
      {{NAN, 0, 5}, 1, 1000, "Delay out of bounds (offset = -2147483648 samples)\n"},
      // +Inf (dt = 0) and times beyond the range count as its upper end: 2147483647 - 10 + 1;
      // -Inf as its lower end.
      {{0, 0, 5}, 0, 1000, "Delay out of bounds (offset = 2147483638 samples)\n"},
      {{0, 0, 1e300}, 1, 1000, "Delay out of bounds (offset = 2147483638 samples)\n"},
      {{0, 0, 1e10}, 1, 1000, "Delay out of bounds (offset = 2147483638 samples)\n"},
      {{0, 0, 1e300}, -1, 1000, "Delay out of bounds (offset = -2147483648 samples)\n"},
  };
  for (const auto& c : cases) {
    const standalone::Call r =
        standalone::call("bfsum", 2, bfsum_args(c.point, c.dt, 10, {0}, c.cp, "warn").list());
    ASSERT_FALSE(r.failed) << r.error;
    EXPECT_EQ(r.console, c.line);
    EXPECT_EQ(standalone::values(r.out[0].get()), std::vector<double>(10, 0.0));
  }
}

// --- bfsum_arr.

TEST(BfsumArr, BadCallsRaiseTheirMessageInTestOrder) {
  BeamArgs good;
  good.points = {0, 1, 0, 0, 5, 6};
  good.centres = on_axis({1, 2, 3});
  good.weights = {1, 1, 1};
  const auto with = [good](std::function<void(BeamArgs&)> change) {
    return [good, change] {
      BeamArgs a = good;
      change(a);
      return a.inputs();
    };
  };
  const auto set = [good](std::size_t k, std::function<Array()> arg) {
    return [good, k, arg] { return good.inputs().set(k, arg()); };
  };
  const std::string in_msg = "bfsum_arr requires 12 or 13 input arguments!";
  expect_refused(
      "bfsum_arr",
      {
          {1, [good] { return good.inputs().drop(); }, in_msg},
          {3, [good] { return good.inputs().drop(); }, in_msg},
          {1,
           [good] {
             return good.inputs().add(standalone::text("stop")).add(standalone::scalar(1));
           },
           in_msg},
          {3, [good] { return good.inputs(); }, "Too many output arguments for bfsum_arr !"},
          {1, set(0, [] { return standalone::matrix(2, 4); }),
           "Argument 1 must be a (number of observation points) x 3 matrix!"},
          {1, set(1, [] { return standalone::matrix(3, 2); }),
           "Argument 2 must a (number of array elements) x 3 matrix!"},
          {1,
           set(1,
               [] {
                 return standalone::of_class(Class::Single, {3, 3});
               }),
           "Argument 2 must be a double matrix!"},
          {1,
           set(2,
               [] {
                 return row({1, 50, 0});
               }),
           "Argument 3 must be a vector of length 2!"},
          {1,
           set(3,
               [] {
                 return row({0, 0, 0});
               }),
           "Argument 4 must be a scalar or a vector with a length equal to the number of "
           "observation points!"},
          {1,
           set(4,
               [] {
                 return row({1000, 1000});
               }),
           "Argument 5 must be a scalar!"},
          {1, set(5, [] { return standalone::scalar(1); }), "Argument 6 must be a string"},
          {1, with([](BeamArgs& a) {
             a.focus = "ud";
             a.focal = {0, 0};
           }),
           "delays must have the same length as the number of array elements.!",
           "The time delay vector (argument 7) for user defined ('ud') focusing\n"},
          {1, with([](BeamArgs& a) {
             a.focus = "ud";
             a.focal = {};
           }),
           "delays must have the same length as the number of array elements.!",
           "The time delay vector (argument 7) for user defined ('ud') focusing\n"},
          {1, with([](BeamArgs& a) {
             a.focal = {20, 30};
           }),
           "Argument 7 to must be a scalar!"},
          // The focal distance is tested before the method's name.
          {1, with([](BeamArgs& a) {
             a.focus = "X";
             a.focal = {};
           }),
           "Argument 7 to must be a scalar!"},
          {1, with([](BeamArgs& a) { a.focus = "X"; }), "Unknown focusing method!"},
          {1, set(6, [] { return standalone::text("ab"); }), "Argument 7 must be a double matrix!"},
          {1, set(7, [] { return standalone::scalar(1); }), "Argument 8 must be a string"},
          {1, with([](BeamArgs& a) { a.steer = "x+y"; }), "Unknown beamsteering method!"},
          {1, with([](BeamArgs& a) { a.angles = {10}; }),
           "Argument 9 must be a vector of length 2!"},
          {1, set(9, [] { return standalone::scalar(1); }), "Argument 10 must be a string"},
          {1, with([](BeamArgs& a) {
             a.apod = "ud";
             a.weights = {1, 1};
           }),
           "The length of argument 11 (apodization vector) must be the same as the number of "
           "array elements!"},
          {1, with([](BeamArgs& a) { a.apod = "hann"; }), "Unknown apodization method!"},
          {1, with([](BeamArgs& a) { a.apod = std::string(56, 'x'); }),
           "Unknown apodization method!"},
          {1,
           set(11,
               [] {
                 return row({1, 2});
               }),
           "Argument 12 must be a scalar"},
          {1, [good] { return good.inputs().add(standalone::scalar(0)); },
           "Argument 13 must be a string"},
          {1, [good] { return good.inputs().add(standalone::text("Stop")); },
           "Unknown error level!"},
      });
  // The weights are read for "ud" only: any class and length for the other methods.
  Inputs unread = good.inputs().set(10, standalone::of_class(Class::Cell, {2, 2}));
  EXPECT_FALSE(standalone::call("bfsum_arr", 1, unread.list()).failed);
}

TEST(BfsumArr, OneElementAtTheOriginIsBfsum) {
  // Points whose squared distances are sums of exact squares, in bounds; one delay per point.
  const std::vector<double> P = {3, 0, -1, 2, 4, 0, 12, 2, 0, 2, 6, 9};
  const std::vector<double> delays = {0.5, 1, 0, 2.25};
  for (std::vector<double> d : {std::vector<double>{0.75}, delays}) {
    BeamArgs a;
    a.points = P;
    a.timing = {0.1, 200};
    a.delay = d;
    a.cp = 1540;
    const std::vector<double> h = run_ok("bfsum_arr", a.inputs());
    EXPECT_EQ(h.size(), 800u);
    EXPECT_TRUE(same_bits(h, run_ok("bfsum", bfsum_args(P, 0.1, 200, d, 1540))));
  }
}

TEST(BfsumArr, TheColumnHoldsTheCentroidOfTheWeightedImpulses) {
  // Seen from the origin (cp = 1000 m/s, dt = 1 us) an element at depth z lands on sample z.
  const struct {
    std::vector<double> depths, weights;  // weights {}: apodization "off"
    long sample;                          // -1: no impulse
    std::string console;                  // at "warn"
  } cases[] = {
      {{10, 13}, {}, 12, ""},      // 11.5 goes to the even neighbour
      {{10, 11}, {}, 10, ""},      // 10.5 too
      {{10, 10}, {}, 10, ""},      // one sample twice: a single 1
      {{10, 14}, {3, 1}, 11, ""},  // (3 * 10 + 14) / 4
      {{10, 13}, {2, -1}, 7, ""},  // weights of both signs: outside their span
      {{10, 20, 30}, {0, 1, 0}, 20, ""},
      // Weights summing to zero: no centroid, the column stays zero.
      {{10, 13}, {1, -1}, -1, "Centroid out of bounds (offset = 0 samples)\n"},
      {{10, 10}, {1, -1}, -1, "Centroid out of bounds (offset = 0 samples)\n"},
      {{10, 13}, {0, 0}, -1, "Centroid out of bounds (offset = 0 samples)\n"},
      // (10 - 60) / -1 = 50 and (-30 + 20) / 1 = -10 lie outside the 40 samples.
      {{10, 30}, {1, -2}, -1, "Centroid out of bounds (offset = 11 samples)\n"},
      {{30, 10}, {-1, 2}, -1, "Centroid out of bounds (offset = -10 samples)\n"},
      // No element at all.
      {{}, {}, -1, "Centroid out of bounds (offset = 0 samples)\n"},
  };
  for (const auto& c : cases) {
    BeamArgs a;
    a.centres = on_axis(c.depths);
    a.timing = {1, 40};
    if (!c.weights.empty()) {
      a.apod = "ud";
      a.weights = c.weights;
    }
    a.level = "warn";
    const standalone::Call r = standalone::call("bfsum_arr", 2, a.inputs().list());
    const std::string label = std::to_string(c.depths.size()) + " elements, sample " +
                              std::to_string(c.sample) + ", " + c.console;
    ASSERT_FALSE(r.failed) << label << r.error;
    EXPECT_EQ(standalone::values(r.out[0].get()), impulse(40, c.sample)) << label;
    EXPECT_EQ(r.console, c.console) << label;
    // The centroid does not set the error value; only the elements do.
    EXPECT_EQ(standalone::values(r.out[1].get()), std::vector<double>{0}) << label;
    // At the stop level a centroid out of bounds (or none) ends the call.
    a.level = "stop";
    const standalone::Call s = standalone::call("bfsum_arr", 1, a.inputs().list());
    EXPECT_EQ(s.failed, c.sample < 0) << label;
    EXPECT_EQ(s.console, c.console) << label;
  }
}

TEST(BfsumArr, ElementsOutOfBoundsAreReportedAndLeftOutOfTheCentroid) {
  const struct {
    std::vector<double> depths, weights;
    double delay;
    long sample;
    std::string console;  // at "warn"
  } cases[] = {
      // The element at 100 mm is 51 samples past the end of 50; the others' centroid is 12.
      {{10, 100, 13}, {1, 1, 1}, 0, 12, "Delay out of bounds (offset = 51 samples)\n"},
      // Samples -4, 14, 10 and 60: the weights of the elements out of bounds take no part.
      {{4, 22, 18, 68},
       {5, 1, 3, 7},
       8,
       11,
       "Delay out of bounds (offset = -4 samples)\nDelay out of bounds (offset = 11 samples)\n"},
      {{100, 200},
       {1, 1},
       0,
       -1,
       "Delay out of bounds (offset = 51 samples)\nDelay out of bounds (offset = 151 samples)\n"
       "Centroid out of bounds (offset = 0 samples)\n"},
  };
  for (const auto& c : cases) {
    BeamArgs a;
    a.centres = on_axis(c.depths);
    a.delay = {c.delay};
    a.apod = "ud";
    a.weights = c.weights;
    const auto with = [&](const std::string& level) {
      BeamArgs b = a;
      b.level = level;
      return standalone::call("bfsum_arr", 2, b.inputs().list());
    };
    const standalone::Call warn = with("warn");
    ASSERT_FALSE(warn.failed) << warn.error;
    EXPECT_EQ(standalone::values(warn.out[0].get()), impulse(50, c.sample));
    EXPECT_EQ(warn.console, c.console);
    EXPECT_EQ(standalone::values(warn.out[1].get()), std::vector<double>{-2});
    const standalone::Call ignore = with("ignore");
    ASSERT_FALSE(ignore.failed) << ignore.error;
    EXPECT_EQ(standalone::values(ignore.out[0].get()), impulse(50, c.sample));
    EXPECT_EQ(ignore.console, "");
    EXPECT_EQ(standalone::values(ignore.out[1].get()), std::vector<double>{-3});
    // "stop" ends the call at the first element out of bounds, with its line only.
    const standalone::Call stop = with("stop");
    EXPECT_TRUE(stop.failed);
    EXPECT_EQ(stop.error, "");
    EXPECT_EQ(stop.console, c.console.substr(0, c.console.find('\n') + 1));
  }
}

TEST(BfsumArr, FocusingSteeringAndWeightsMoveAndWeighTheElementsImpulses) {
  // Three elements on the x axis seen from (1, 0, 20) mm, each one alone ("ud" weights that pick
  // it) and all of them together; every sample worked out here from the help text's laws.
  const double xs[] = {-2, 0.5, 2}, cp = 1500, dt = 0.01, D = 1, xmax = 2;
  const double s30 = std::sin(30 * M_PI / 180);
  const struct {
    std::string focus;
    std::vector<double> focal;
    std::string steer;
    std::vector<double> angles;
    std::function<double(int)> shift;  // f_i + s_i, us
  } cases[] = {
      {"off", {20}, "off", {30, 0}, [](int) { return 0.0; }},
      {"x",
       {20},
       "off",
       {0, 0},
       [&](int i) {
         return (std::sqrt(xmax * xmax + 400) - std::sqrt(xs[i] * xs[i] + 400)) * 1000 / cp;
       }},
      {"off", {20}, "x", {30, 0}, [&](int i) { return (s30 * xmax + s30 * xs[i]) * 1000 / cp; }},
      // y laws of elements on the x axis: only ymax = 0 and y_i = 0 enter.
      {"y", {20}, "y", {0, 30}, [](int) { return 0.0; }},
      {"ud",
       {0.5, -0.25, 2},
       "x",
       {30, 0},
       [&](int i) {
         const double ud[] = {0.5, -0.25, 2};
         return ud[i] + (s30 * xmax + s30 * xs[i]) * 1000 / cp;
       }},
  };
  for (const auto& c : cases) {
    BeamArgs a;
    a.points = {1, 0, 20};
    a.centres = {xs[0], xs[1], xs[2], 0, 0, 0, 0, 0, 0};
    a.timing = {dt, 4000};
    a.delay = {D};
    a.cp = cp;
    a.focus = c.focus;
    a.focal = c.focal;
    a.steer = c.steer;
    a.angles = c.angles;
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
      const double d = std::sqrt((1 - xs[i]) * (1 - xs[i]) + 400);
      const long k = std::lround((d * 1000 / cp - D + c.shift(i)) / dt);
      sum += static_cast<double>(k);
      a.apod = "ud";
      a.weights = {0, 0, 0};
      a.weights[i] = 1;
      EXPECT_EQ(run_ok("bfsum_arr", a.inputs()), impulse(4000, k))
          << c.focus << " / " << c.steer << ", element " << i;
    }
    a.apod = "off";
    EXPECT_EQ(run_ok("bfsum_arr", a.inputs()), impulse(4000, std::lround(sum / 3)))
        << c.focus << " / " << c.steer;
  }
  // "triangle" weights 1 - r_i / rmax are 0 for the outer elements: the middle one alone.
  BeamArgs t;
  t.points = {1, 0, 20};
  t.centres = {-2, 0, 2, 0, 0, 0, 0, 0, 0};
  t.timing = {dt, 4000};
  t.cp = cp;
  t.apod = "triangle";
  EXPECT_EQ(run_ok("bfsum_arr", t.inputs()),
            impulse(4000, std::lround(std::sqrt(401.0) * 1000 / cp / dt)));
}

TEST(BfsumArr, NoPointsGiveAnEmptyMatrix) {
  BeamArgs a;
  a.points = {};
  a.centres = on_axis({1, 2});
  a.timing = {1, 2147483647.0};
  const standalone::Call c = standalone::call("bfsum_arr", 2, a.inputs().list());
  ASSERT_FALSE(c.failed) << c.error;
  EXPECT_EQ(mxGetM(c.out[0].get()), 2147483647u);
  EXPECT_EQ(mxGetN(c.out[0].get()), 0u);
  EXPECT_EQ(standalone::values(c.out[1].get()), std::vector<double>{0});
}

TEST(BfsumArr, AnInterruptEndsALongCall) {
  // 2000 elements at each of 20000 points, every impulse on sample 0.
  BeamArgs a;
  a.points.assign(60000, 0.0);
  a.centres = on_axis(std::vector<double>(2000, 1.0));
  a.timing = {100, 4};
  const standalone::Call c = interrupted_call("bfsum_arr", a.inputs(), false);
  EXPECT_EQ(c.error, "CTRL-C pressed!\n");
  EXPECT_FALSE(standalone::interrupt_pending());
  // The next call runs to its end.
  BeamArgs next;
  next.centres = on_axis({10, 13});
  EXPECT_EQ(run_ok("bfsum_arr", next.inputs()), impulse(50, 12));
}

}  // namespace
