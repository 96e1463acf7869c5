// The element-level laws of the arrays: extent, focusing and steering delays, apodization
// weights, and the two vector helpers.
#include "array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

using namespace vemba;

const double NaN = std::numeric_limits<double>::quiet_NaN();
// What an out value holds before a law that writes nothing is applied.
constexpr double UNTOUCHED = -12345.25;

TEST(ElementCentre, ReadsRowIOfTheColumnMajorMatrix) {
  // A 3 x 3 matrix of centres [x y z], stored column after column.
  const std::vector<double> m = {1, 2, 3, 10, 20, 30, -1, -2, -3};
  const ElementCentres e = {m.data(), m.data() + 3, m.data() + 6, 3};
  for (std::int32_t i = 0; i < 3; ++i) {
    double x, y, z;
    element_centre(e, i, x, y, z);
    EXPECT_EQ(x, i + 1.0);
    EXPECT_EQ(y, 10.0 * (i + 1));
    EXPECT_EQ(z, -(i + 1.0));
  }
}

TEST(ArrayExtent, LargestMagnitudesAndTheHalfDiagonal) {
  const struct {
    std::vector<double> x, y;
    double xmax, ymax, rmax;
  } cases[] = {
      {{3}, {-4}, 3, 4, 5},
      {{-6, 2, 5}, {1, -8, 0}, 6, 8, 10},
      // rmax comes from the corner of the extent, not from any element.
      {{3, 0}, {0, 4}, 3, 4, 5},
      {{-1, 1, -1}, {0, 0, 0}, 1, 0, 1},
      // A value replaces the maximum only when strictly greater: a NaN is passed over unless it
      // comes first, and then nothing is greater than it.
      {{2, NaN, 3}, {1, 1, NaN}, 3, 1, std::sqrt(10.0)},
      {{NaN, 5}, {0, 0}, NaN, 0, NaN},
  };
  for (const auto& c : cases) {
    const ArrayExtent a =
        array_extent(c.x.data(), c.y.data(), static_cast<std::int32_t>(c.x.size()));
    EXPECT_TRUE(a.xmax == c.xmax || (std::isnan(a.xmax) && std::isnan(c.xmax))) << a.xmax;
    EXPECT_EQ(a.ymax, c.ymax);
    EXPECT_TRUE(a.rmax == c.rmax || (std::isnan(a.rmax) && std::isnan(c.rmax))) << a.rmax;
  }
}

TEST(ArrayExtent, NoElementsGiveZerosWithoutReadingTheColumns) {
  const ArrayExtent a = array_extent(nullptr, nullptr, 0);
  EXPECT_EQ(a.xmax, 0);
  EXPECT_EQ(a.ymax, 0);
  EXPECT_EQ(a.rmax, 0);
}

// One element of an array, with the array's extent.
struct Element {
  double xc, yc, xmax, ymax, rmax;
};

TEST(FocusDelay, ClosedFormCases) {
  const double cp = 1540;
  const struct {
    const char* what;
    std::int32_t method;
    double F;
    Element e;
    double expected;
  } cases[] = {
      // F = 0: the distances are the centre's offsets themselves.
      {"x, F = 0", FOCUS_X, 0, {-2, 7, 5, 7, std::sqrt(74.0)}, (5 - 2) * 1000 / cp},
      {"x, F = 0, outermost", FOCUS_X, 0, {5, 0, 5, 0, 5}, 0},
      {"y, F = 0", FOCUS_Y, 0, {9, 1.5, 9, 4, std::sqrt(97.0)}, (4 - 1.5) * 1000 / cp},
      // A single element at the origin: rmax = 0, so x+y is F - 2F.
      {"x+y, one element at the origin", FOCUS_X_PLUS_Y, 30, {0, 0, 0, 0, 0}, -30 * 1000 / cp},
      {"x+y, one element at the origin, F = 2.5",
       FOCUS_X_PLUS_Y,
       2.5,
       {0, 0, 0, 0, 0},
       -2.5 * 1000 / cp},
      // 20 mm from the outermost element to the focus, 15 mm from this one.
      {"x, whole distances", FOCUS_X, 12, {-9, 3, 16, 3, std::sqrt(265.0)}, 5 * 1000 / cp},
      {"y, whole distances", FOCUS_Y, 12, {2, 9, 2, 16, std::sqrt(260.0)}, 5 * 1000 / cp},
      {"xy, corner element", FOCUS_XY, 12, {3, 4, 3, 4, 5}, 0},
      {"xy, on the axis", FOCUS_XY, 12, {0, 0, 3, 4, 5}, (13 - 12) * 1000 / cp},
      {"ud: the user's delay, unscaled", FOCUS_UD, -0.375, {1, 2, 3, 4, 5}, -0.375},
  };
  for (const auto& c : cases) {
    double delay = UNTOUCHED;
    focus_delay(c.method, c.F, c.e.xc, c.e.yc, c.e.xmax, c.e.ymax, c.e.rmax, cp, delay);
    EXPECT_EQ(delay, c.expected) << c.what;
  }
}

TEST(FocusDelay, AgainstThePathDifferenceToTheFocus) {
  // Every law is the distance from a reference point of the aperture to the focus (0, 0, F),
  // less the distance from the element (or, for x+y, from its two projections on the axes), as
  // a time.
  const double cp = 1480, F = 35;
  const Element e = {-2.5, 1.25, 6, 3, std::hypot(6.0, 3.0)};
  const struct {
    std::int32_t method;
    double expected;
  } cases[] = {
      {FOCUS_X, (std::hypot(e.xmax, F) - std::hypot(e.xc, F)) / cp * 1000},
      {FOCUS_Y, (std::hypot(e.ymax, F) - std::hypot(e.yc, F)) / cp * 1000},
      {FOCUS_XY, (std::hypot(e.xmax, e.ymax, F) - std::hypot(e.xc, e.yc, F)) / cp * 1000},
      {FOCUS_X_PLUS_Y,
       (std::hypot(e.xmax, e.ymax, F) - std::hypot(e.xc, F) - std::hypot(e.yc, F)) / cp * 1000},
  };
  for (const auto& c : cases) {
    double delay = UNTOUCHED;
    focus_delay(c.method, F, e.xc, e.yc, e.xmax, e.ymax, e.rmax, cp, delay);
    EXPECT_NEAR(delay, c.expected, 1e-13) << c.method;
  }
}

TEST(FocusDelay, LinearArrayGivesTheSameBitsForXAndXy) {
  // ymax = 0: rmax = xmax, and every element on the line has yc = 0.
  const std::vector<double> xs = {-7.3, -0.1, 0, 0.45, 2.2, 7.3};
  const std::vector<double> ys(xs.size(), 0.0);
  const ArrayExtent a = array_extent(xs.data(), ys.data(), static_cast<std::int32_t>(xs.size()));
  EXPECT_EQ(a.rmax, a.xmax);
  for (double F : {0.0, 1.0, 17.3, 80.0}) {
    for (double xc : xs) {
      double dx = UNTOUCHED, dxy = UNTOUCHED;
      focus_delay(FOCUS_X, F, xc, 0, a.xmax, a.ymax, a.rmax, 1500, dx);
      focus_delay(FOCUS_XY, F, xc, 0, a.xmax, a.ymax, a.rmax, 1500, dxy);
      EXPECT_EQ(dx, dxy) << "F = " << F << ", xc = " << xc;
      EXPECT_GE(dx, 0);
    }
  }
}

TEST(SteerDelay, ClosedFormCases) {
  const double cp = 1500;
  const Element e = {-1.5, 2.5, 4, 3, 5};
  const struct {
    const char* what;
    std::int32_t method;
    double theta, phi, expected;
  } cases[] = {
      {"x, theta = 90", STEER_X, 90, 0, (4 - 1.5) * 1000 / cp},
      {"x, theta = -90", STEER_X, -90, 0, -(4 - 1.5) * 1000 / cp},
      {"x, theta = 0", STEER_X, 0, 45, 0},
      {"y, phi = 90", STEER_Y, 30, 90, (3 + 2.5) * 1000 / cp},
      {"y, phi = 0", STEER_Y, 30, 0, 0},
      {"xy, both 90", STEER_XY, 90, 90, (3 + 2.5) * 1000 / cp + (4 - 1.5) * 1000 / cp},
      {"xy, both 0", STEER_XY, 0, 0, 0},
  };
  for (const auto& c : cases) {
    double delay = UNTOUCHED;
    steer_delay(c.method, c.theta, c.phi, e.xc, e.yc, e.xmax, e.ymax, e.rmax, cp, delay);
    EXPECT_EQ(delay, c.expected) << c.what;
  }
}

TEST(SteerDelay, PlaneWaveFromTheEdgeOfTheAperture) {
  // The x delay is the path from the plane x = -xmax to the element along the direction theta;
  // rmax is not used.
  const double cp = 1540, xmax = 6;
  for (double theta : {-60.0, -12.5, 7.0, 30.0, 75.0}) {
    for (double xc : {-6.0, -1.0, 0.0, 2.5, 6.0}) {
      const double expected = (xc + xmax) * std::sin(theta * std::acos(-1.0) / 180) / cp * 1000;
      for (double rmax : {0.0, 9.0, NaN}) {
        double delay = UNTOUCHED;
        steer_delay(STEER_X, theta, 0, xc, 0, xmax, 0, rmax, cp, delay);
        EXPECT_NEAR(delay, expected, 1e-13) << theta << " " << xc;
        EXPECT_TRUE(theta > 0 ? delay >= 0 : delay <= 0);
      }
    }
  }
}

TEST(ApodWeight, LawsAtTheAxisHalfwayAndTheRim) {
  // r = 0, R/2 and R for R = 2; the element centre is put off both axes.
  const double R = 2, p = 0.5;
  const struct {
    std::int32_t method;
    double at_axis, halfway, at_rim;
  } cases[] = {
      {APOD_TRIANGLE, 1, 0.5, 0},
      {APOD_GAUSS, 1, std::exp(-p / 4), std::exp(-p)},
      {APOD_RAISED, 1 + p, p, p - 1},
      {APOD_SIMPLY, 1, 0.75, 0},
      // The second factor divides r by R squared: 1 - 1/4 at r = R/2.
      {APOD_CLAMPED, 1, 0.75 * 0.75, 0},
  };
  const double rs[] = {0, R / 2, R};
  for (const auto& c : cases) {
    const double expected[] = {c.at_axis, c.halfway, c.at_rim};
    for (int k = 0; k < 3; ++k) {
      // (0.6 r, 0.8 r) lies at r from the axis.
      double w = UNTOUCHED;
      apod_weight(true, c.method, 0, nullptr, 0.6 * rs[k], -0.8 * rs[k], R, p, w);
      EXPECT_NEAR(w, expected[k], 1e-15) << c.method << " at r = " << rs[k];
    }
  }
}

TEST(ApodWeight, ClampedDividesItsSecondFactorByRSquared) {
  for (double R : {0.5, 1.0, 3.0}) {
    const double r = 0.4 * R;
    double w = UNTOUCHED;
    apod_weight(true, APOD_CLAMPED, 0, nullptr, r, 0, R, 0, w);
    EXPECT_NEAR(w, (1 - 0.16) * (1 - 0.4 / R), 1e-15) << R;
  }
}

TEST(ApodWeight, UserWeightsAreTakenUnchanged) {
  const std::vector<double> user = {0.5, -2, NaN, 7};
  for (std::int32_t i = 0; i < 4; ++i) {
    double w = UNTOUCHED;
    apod_weight(true, APOD_UD, i, user.data(), 100, 100, 0, 3, w);
    EXPECT_TRUE(w == user[i] || (std::isnan(w) && i == 2)) << i;
  }
}

TEST(ApodWeight, ZeroReferenceRadiusGivesNaNForEveryLawButUd) {
  // All centres on the axis: R = rmax = 0 and r = 0.
  const double user[] = {0.25};
  for (std::int32_t m : {APOD_TRIANGLE, APOD_GAUSS, APOD_RAISED, APOD_SIMPLY, APOD_CLAMPED}) {
    double w = UNTOUCHED;
    apod_weight(true, m, 0, user, 0, 0, 0, 1, w);
    EXPECT_TRUE(std::isnan(w)) << m;
  }
  double w = UNTOUCHED;
  apod_weight(true, APOD_UD, 0, user, 0, 0, 0, 1, w);
  EXPECT_EQ(w, 0.25);
  w = 1.0;
  apod_weight(false, APOD_TRIANGLE, 0, user, 0, 0, 0, 1, w);
  EXPECT_EQ(w, 1.0);
}

TEST(ElementLaws, OffAndUnknownMethodsWriteNothing) {
  using Methods = std::initializer_list<std::int32_t>;
  const double user[] = {0.75};
  for (std::int32_t m : Methods{FOCUS_OFF, 0, 7, -1, 1000}) {
    double delay = UNTOUCHED;
    focus_delay(m, 20, 1, 2, 3, 4, 5, 1500, delay);
    EXPECT_EQ(delay, UNTOUCHED) << m;
  }
  for (std::int32_t m : Methods{STEER_OFF, 0, 5, -3}) {
    double delay = UNTOUCHED;
    steer_delay(m, 30, 40, 1, 2, 3, 4, 5, 1500, delay);
    EXPECT_EQ(delay, UNTOUCHED) << m;
  }
  for (std::int32_t m : {-1, 6, 42}) {
    double w = UNTOUCHED;
    apod_weight(true, m, 0, user, 1, 1, 2, 1, w);
    EXPECT_EQ(w, UNTOUCHED) << m;
  }
  // Apodization off: the method is not consulted, not even ud with no user weights.
  for (std::int32_t m : Methods{APOD_UD, APOD_TRIANGLE, APOD_CLAMPED, 6}) {
    double w = UNTOUCHED;
    apod_weight(false, m, 0, nullptr, 1, 1, 2, 1, w);
    EXPECT_EQ(w, UNTOUCHED) << m;
  }
}

TEST(PointDistance, SquaresOfZThenXAreAddedBeforeY) {
  // Two squares of 2.25 * 2^-52 each lie below half a unit in the last place of 9 alone, but
  // together above it: summed with 9 first they vanish and the distance is 3; summed with each
  // other first they raise the sum to 9 + 2^-49 and the distance to 3 + 2^-51.
  const double t = 1.5 * std::ldexp(1.0, -26);
  const double up = 3 + std::ldexp(1.0, -51);
  const struct {
    double dx, dy, dz, expected;
  } cases[] = {
      {3, 4, 12, 13},
      {t, t, 3, 3},   // z first, then x: x and y meet 9 one at a time
      {3, t, t, 3},   // z and x first: z meets 9 alone
      {t, 3, t, up},  // z and x first: they meet each other before 9
  };
  for (const auto& c : cases) {
    EXPECT_EQ(point_distance(10 + c.dx, -4 + c.dy, 2 + c.dz, 10, -4, 2), c.expected)
        << c.dx << " " << c.dy << " " << c.dz;
    EXPECT_EQ(point_distance(0, 0, 0, -c.dx, -c.dy, -c.dz), c.expected);
  }
}

TEST(AddColumn, AddsTheFirstNEntriesOnly) {
  const std::vector<double> src = {1, -2, 0.5, 100};
  const struct {
    std::size_t n;
    std::vector<double> expected;
  } cases[] = {
      {0, {10, 20, 30, 40}},
      {1, {11, 20, 30, 40}},
      {3, {11, 18, 30.5, 40}},
      {4, {11, 18, 30.5, 140}},
  };
  for (const auto& c : cases) {
    std::vector<double> dst = {10, 20, 30, 40};
    add_column(src.data(), dst.data(), c.n);
    EXPECT_EQ(dst, c.expected) << c.n;
  }
  add_column(nullptr, nullptr, 0);
}

}  // namespace
