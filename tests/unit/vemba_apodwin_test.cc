// vemba_apodwin called by name through the standalone host, as a user calls it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;

// Both values serve as lengths as well as parameters. NaN as the length truncates to 0 and gives
// an empty column, -Inf is refused as not positive, and Inf is refused as too long.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// The arguments of one call, built from plain values.
struct Args {
  // Owns the argument arrays. The pointers that list() hands out are borrowed from here, so an
  // Args must outlive the call that uses its list and must not be changed in between.
  std::vector<Array> a;
  std::vector<const mxArray*> list() const {
    std::vector<const mxArray*> v;
    for (const Array& x : a) v.push_back(x.get());
    return v;
  }
};

// The push order is the argument order of the plug-in: type is argument 1, the length n argument 2
// and the parameter p argument 3. The length is passed as a double, so fractions and NaN reach the
// plug-in unchanged.
Args args(const std::string& type, double n, double p) {
  Args r;
  r.a.push_back(standalone::text(type));
  r.a.push_back(standalone::scalar(n));
  r.a.push_back(standalone::scalar(p));
  return r;
}

// Swaps in one argument, or appends it when k is past the end, whatever k is: with three
// arguments, k = 3 gives a call with a fourth. Taking and returning Args by value lets the table
// rows below nest these helpers in one expression.
Args with(Args r, std::size_t k, Array x) {
  if (k < r.a.size())
    r.a[k] = std::move(x);
  else
    r.a.push_back(std::move(x));
  return r;
}

// Needs at least one argument, since pop_back on an empty vector is undefined. On the three from
// args() it drops p and leaves too few for the call.
Args without_last(Args r) {
  r.a.pop_back();
  return r;
}

// A row with two faults pins down which check comes first: two outputs with two inputs must report
// the inputs, and "ud" with a length of -3 must report the type. Swapping checks in the plug-in
// breaks these rows even when each message stays the same.
TEST(VembaApodwin, BadCallsRaiseTheirMessageInTestOrder) {
  const std::string unknown = "Unknown apodization level!";
  const std::string positive = "Argument 2 must be a positive integer!";
  // The limit itself is accepted by this wording, so the row with 16777217 is the first whole
  // number beyond it. Inf and 1e300 get the same message, which means the bound has to be tested
  // on the double, before a conversion to an integer that could not hold them.
  const std::string too_long = "Argument 2 must be at most 16777216 (window samples)!";
  const struct {
    int nlhs;
    Args in;
    std::string message;
  } cases[] = {
      {1, without_last(args("triangle", 4, 0)), "vemba_apodwin requires three input arguments!"},
      {1, with(args("triangle", 4, 0), 3, standalone::scalar(1)),
       "vemba_apodwin requires three input arguments!"},
      // The input count is tested first, even when the output count is wrong too.
      {2, without_last(args("triangle", 4, 0)), "vemba_apodwin requires three input arguments!"},
      {2, args("triangle", 4, 0), "vemba_apodwin requires one output argument!"},
      {1, with(args("", 4, 0), 0, standalone::scalar(1)), "Argument 1 must be a string"},
      {1, with(args("", 4, 0), 0, standalone::of_class(Class::Cell, {1, 1})),
       "Argument 1 must be a string"},
      // ud is refused before arguments 2 and 3 are looked at.
      {1, args("ud", 4, 0), " 'ud'- (user defined) meaningless for this function!"},
      {1, args("ud", -3, NaN), " 'ud'- (user defined) meaningless for this function!"},
      {1, args("Triangle", 4, 0), unknown},
      {1, args("triangle ", 4, 0), unknown},
      {1, args("", 4, 0), unknown},
      {1, args("user", 4, 0), unknown},
      // Texts of 40 characters or more do not fit the buffer and match nothing.
      {1, args(std::string(39, 'g'), 4, 0), unknown},
      {1, args(std::string(40, 'g'), 4, 0), unknown},
      {1, args("triangle" + std::string(32, '\0'), 4, 0), unknown},
      {1, args("gauss" + std::string(1000, 's'), 4, 0), unknown},
      {1, args(std::string(1000, '\0'), 4, 0), unknown},
      {1, with(args("gauss", 4, 0), 1, standalone::row({4, 4})), "Argument 2 must be a scalar!"},
      {1, with(args("gauss", 4, 0), 1, standalone::matrix(0, 0)), "Argument 2 must be a scalar!"},
      {1, with(args("gauss", 4, 0), 1, standalone::of_class(Class::Int32, {1, 1})),
       "Argument 2 must be a double matrix!"},
      {1, with(args("gauss", 4, 0), 1, standalone::of_class(Class::Logical, {1, 1})),
       "Argument 2 must be a double matrix!"},
      {1, with(args("gauss", 4, 0), 1, standalone::text("4")),
       "Argument 2 must be a double matrix!"},
      {1, with(args("gauss", 4, 0), 1, standalone::sparse(1, 1)),
       "Argument 2 must be a double matrix!"},
      {1, args("gauss", -1, 0), positive},
      {1, args("gauss", -7.5, 0), positive},
      {1, args("off", -Inf, 0), positive},
      // Enormous lengths are refused before any output is made.
      {1, args("gauss", Inf, 0), too_long},
      {1, args("off", 1e12, 0), too_long},
      {1, args("off", 16777217, 0), too_long},
      {1, args("triangle", 1e300, 0), too_long},
      {1, args("triangle", -1, NaN), positive},
      {1, with(args("raised", 4, 0), 2, standalone::row({1, 2})), "Argument 3 must be a scalar!"},
      {1, with(args("raised", 4, 0), 2, standalone::matrix(0, 1)), "Argument 3 must be a scalar!"},
      {1, with(args("raised", 4, 0), 2, standalone::of_class(Class::Single, {1, 1})),
       "Argument 3 must be a double matrix!"},
      {1, with(args("raised", 4, 0), 2, standalone::of_class(Class::Struct, {1, 1})),
       "Argument 3 must be a double matrix!"},
  };
  // The inputs live in the table for the whole loop, so the borrowed pointers from list() stay
  // valid during the call. EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
  for (const auto& c : cases) {
    const standalone::Call r = standalone::call("vemba_apodwin", c.nlhs, c.in.list());
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
    // A refused call must not hand back a half-made result: whatever output slots the host reports
    // have to be empty.
    for (const Array& a : r.out) EXPECT_EQ(a, nullptr);
  }
}

TEST(VembaApodwin, WindowsAtTheirSamplePositions) {
  const double e = 0;  // exact
  // The triangle at x = 1/3 and x = -1/3, the two inner positions for n = 3.
  const double third = 2.0 / 3;
  const struct {
    std::string type;
    double n, p;
    std::vector<double> expected;
    double tolerance;
  } cases[] = {
      {"off", 5, 7, {0, 0, 0, 0, 0}, e},
      {"off", 3, NaN, {0, 0, 0}, e},
      // Positions 1, 0.5, 0, -0.5.
      {"triangle", 4, 0, {0, 0.5, 1, 0.5}, e},
      {"triangle", 4, 99, {0, 0.5, 1, 0.5}, e},
      {"simply", 4, 0, {0, 0.75, 1, 0.75}, e},
      {"clamped", 4, 0, {0, 0.375, 1, 0.375}, e},
      {"gauss", 4, 2, {std::exp(-2.0), std::exp(-0.5), 1, std::exp(-0.5)}, e},
      {"gauss", 4, 0, {1, 1, 1, 1}, e},
      {"raised", 4, 0.25, {-0.75, 0.25, 1.25, 0.25}, 1e-15},
      // Truncated toward zero: 2.9 is 2, at positions 1 and 0.
      {"triangle", 2.9, 0, {0, 1}, e},
      {"raised", 2, 0, {-1, 1}, e},
      {"raised", 2.999, 1, {0, 2}, e},
      {"simply", 1, 0, {0}, e},
      // Positions 1, 1/3, -1/3.
      {"triangle", 3, 0, {0, third, third}, 1e-15},
      {"simply", 3, 0, {0, 8.0 / 9, 8.0 / 9}, 1e-15},
      {"clamped", 3, 0, {0, 8.0 / 9 * third, 8.0 / 9 * third}, 1e-15},
      {"gauss", 3, 1.5, {std::exp(-1.5), std::exp(-1.5 / 9), std::exp(-1.5 / 9)}, 1e-15},
      {"raised", 3, -0.5, {-1.5, 0, 0}, 1e-15},
      // Positions 1, 0.6, 0.2, -0.2, -0.6.
      {"triangle", 5, 0, {0, 0.4, 0.8, 0.8, 0.4}, 1e-15},
      {"clamped", 5, 0, {0, 0.64 * 0.4, 0.96 * 0.8, 0.96 * 0.8, 0.64 * 0.4}, 1e-15},
      {"gauss",
       5,
       3,
       {std::exp(-3.0), std::exp(-1.08), std::exp(-0.12), std::exp(-0.12), std::exp(-1.08)},
       1e-15},
  };
  for (const auto& c : cases) {
    const Args in = args(c.type, c.n, c.p);
    const standalone::Call r = standalone::call("vemba_apodwin", 1, in.list());
    // Stops the test on failure, because the lines below read out[0], which a failed call leaves
    // empty.
    ASSERT_FALSE(r.failed) << c.type << " " << c.n << ": " << r.error;
    EXPECT_EQ(mxGetM(r.out[0].get()), c.expected.size());
    EXPECT_EQ(mxGetN(r.out[0].get()), 1u);
    const std::vector<double> w = standalone::values(r.out[0].get());
    // The sizes must agree before the loop indexes both vectors with the same i.
    ASSERT_EQ(w.size(), c.expected.size()) << c.type << " " << c.n;
    for (std::size_t i = 0; i < w.size(); ++i) {
      // A tolerance of 0 asks for equality to the last bit, which works where the positions are
      // exact in binary, such as the quarters and halves of n = 4. Positions like 1/3 or 0.6 are
      // rounded, and so is cos(pi / 2), so those rows carry 1e-15.
      if (c.tolerance == 0)
        EXPECT_EQ(w[i], c.expected[i]) << c.type << " n = " << c.n << ", sample " << i;
      else
        EXPECT_NEAR(w[i], c.expected[i], c.tolerance)
            << c.type << " n = " << c.n << ", sample " << i;
    }
  }
}

TEST(VembaApodwin, NoSamplesGiveAnEmptyColumnForEveryType) {
  // 0, and counts that truncate to 0 (NaN among them).
  for (const char* type : {"off", "triangle", "gauss", "raised", "simply", "clamped"}) {
    // Truncation goes toward zero, so -0.5 counts as 0 samples and is accepted, while -1 is
    // refused as not positive.
    for (double n : {0.0, 0.7, -0.5, -0.0, NaN}) {
      const Args in = args(type, n, 1);
      const standalone::Call r = standalone::call("vemba_apodwin", 1, in.list());
      ASSERT_FALSE(r.failed) << type << " " << n << ": " << r.error;
      EXPECT_EQ(mxGetM(r.out[0].get()), 0u) << type << " " << n;
      // The empty result is 0 x 1, not 0 x 0, so it keeps the column shape of the longer windows.
      EXPECT_EQ(mxGetN(r.out[0].get()), 1u) << type << " " << n;
    }
  }
}

TEST(VembaApodwin, NoOutputAskedForStillGivesTheColumn) {
  const Args in = args("triangle", 4, 0);
  // With nlhs = 0 the host still has a slot for one result, and the plug-in must fill it just as
  // it does for nlhs = 1.
  const standalone::Call r = standalone::call("vemba_apodwin", 0, in.list());
  ASSERT_FALSE(r.failed) << r.error;
  EXPECT_EQ(standalone::values(r.out[0].get()), (std::vector<double>{0, 0.5, 1, 0.5}));
  EXPECT_EQ(r.console, "");
}

TEST(VembaApodwin, NamesUpToThirtyNineCharactersFitTheBuffer) {
  // The text is read as the C string the host copies out: a name followed by NULs matches as
  // long as the whole text fits the 40-byte buffer.
  for (std::size_t pad : {0, 1, 31}) {
    // "triangle" has 8 characters, so a pad of 31 makes 39, which fills the 40-byte buffer
    // together with the closing NUL. One more NUL, the pad of 32 in the table of bad calls, is
    // refused.
    const Args in = args("triangle" + std::string(pad, '\0'), 4, 0);
    const standalone::Call r = standalone::call("vemba_apodwin", 1, in.list());
    ASSERT_FALSE(r.failed) << pad << ": " << r.error;
    EXPECT_EQ(standalone::values(r.out[0].get()), (std::vector<double>{0, 0.5, 1, 0.5}));
  }
}

TEST(VembaApodwin, LongWindowsKeepTheirPositions) {
  // n = 1000: sample i at 1 - i / 500; the raised window with p = 1 is 1 + cos(pi x).
  const std::size_t n = 1000;
  const Args in = args("raised", n, 1);
  const standalone::Call r = standalone::call("vemba_apodwin", 1, in.list());
  ASSERT_FALSE(r.failed) << r.error;
  const std::vector<double> w = standalone::values(r.out[0].get());
  // The loop and the look at w[500] below rely on this length.
  ASSERT_EQ(w.size(), n);
  const double pi = std::acos(-1.0);
  for (std::size_t i = 0; i < n; ++i)
    EXPECT_NEAR(w[i], 1 + std::cos(pi * (1 - i / 500.0)), 1e-13) << i;
  // Sample 500 sits at x = 1 - 500/500 = 0, where 1 + cos(0) is exactly 2, so no tolerance is
  // needed. A position that was off by a rounding error or by one sample would tend to show here.
  EXPECT_EQ(w[500], 2);
}

}  // namespace
