// anrect called by name through the standalone host: its texts, the closed form's plateaus and
// cancellations, symmetry and scaling, and the restricted (vector) sample range against every
// sample in scalar code; and the closed form's own arccosine against the correctly rounded one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "calls.h"
#include "rect_closed.h"
#include "standalone.h"

namespace {

using testing_calls::Inputs;
using testing_calls::same_bits;

Inputs anrect(const std::vector<double>& points, std::vector<double> ab = {10, 8},
              std::vector<double> sampling = {0.01, 3000}, std::vector<double> delay = {0},
              std::vector<double> vcp = {1, 1500}) {
  Inputs in;
  in.add(standalone::matrix(points.size() / 3, 3, points));
  in.add(standalone::matrix(1, ab.size(), ab));
  in.add(standalone::matrix(1, sampling.size(), sampling));
  in.add(standalone::matrix(delay.size(), 1, delay));
  in.add(standalone::matrix(1, vcp.size(), vcp));
  return in;
}

std::vector<double> run(const Inputs& in) { return testing_calls::run_ok("anrect", in); }

// The closed form at every sample, as the help text states it (with the plug-in's arccosine).
std::vector<double> every_sample(double x, double y, double z, double a, double b, double dt,
                                 int nt, double delay, double v, double cp) {
  const double pi = std::atan(1.0) * 4;
  const double X = std::fabs(x) / 1000, Y = std::fabs(y) / 1000, Z = z / 1000;
  const double A = (a / 1000) * 0.5, B = (b / 1000) * 0.5;
  const bool ix = A >= X, iy = B >= Y;
  const double l[4] = {ix ? A - X : X - A, A + X, A + X, ix ? A - X : X - A};
  const double m[4] = {iy ? B - Y : Y - B, iy ? B - Y : Y - B, B + Y, B + Y};
  const double u[4] = {(ix ? 1.0 : -1.0) * (iy ? 1.0 : -1.0), iy ? 1.0 : -1.0, 1, ix ? 1.0 : -1.0};
  std::vector<double> h(static_cast<std::size_t>(nt), 0.0);
  for (int k = 0; k < 4; ++k) {
    const double L = std::fabs(l[k]), M = std::fabs(m[k]);
    const double t0 = Z / cp, tl = std::sqrt(L * L + Z * Z) / cp,
                 tm = std::sqrt(M * M + Z * Z) / cp, tc = std::sqrt(M * M + Z * Z + L * L) / cp;
    for (int j = 0; j < nt; ++j) {
      const double t = (j * dt + delay) / 1000000;
      double s = 0;
      if (t >= t0 && t <= tc) s = cp * 0.25;
      const double w = std::sqrt(t * t - t0 * t0);
      // A side of 0 gives the ratio 0, also where w is 0.
      const double ql = L == 0 ? 0 : L / (w * cp), qm = M == 0 ? 0 : M / (w * cp);
      if (t >= tl && t <= tc) s = s - vemba::closed_acos(std::min(1.0, ql)) * cp / (pi * 2);
      if (t >= tm && t <= tc) s = s - vemba::closed_acos(std::min(1.0, qm)) * cp / (pi * 2);
      h[static_cast<std::size_t>(j)] = h[static_cast<std::size_t>(j)] + u[k] * v * s;
    }
  }
  return h;
}

TEST(Anrect, BadCallsRaiseTheirMessageInTestOrder) {
  const auto good = [] { return anrect({0, 0, 20}); };
  const struct {
    int nlhs;
    std::function<Inputs()> make;
    const char* message;
  } cases[] = {
      {1, [&] { return good().drop(); }, "anrect requires 5 input arguments!"},
      {2, [&] { return good().drop(); }, "anrect requires 5 input arguments!"},
      {2, [&] { return good(); }, "Too many output arguments for anrect!"},
      {1, [&] { return good().set(0, standalone::matrix(1, 2)); },
       "Argument 1 must be a (number of observation points) x 3 matrix!"},
      {1,
       [&] {
         return good().set(1, standalone::row({1, 2, 3}));
       },
       "Argument 2 must be a two element vector!"},
      {1, [&] { return good().set(2, standalone::scalar(0.01)); },
       "Argument 3 must be a vector of length 2!"},
      {1,
       [&] {
         return good().set(3, standalone::row({0, 0}));
       },
       "Argument 4 must be a scalar or a vector with a length equal to the number of observation "
       "points!"},
      {1,
       [&] {
         return good().set(4, standalone::row({1, 1500, 0}));
       },
       "Argument 5 must be a vector of length 2!"},
  };
  for (const auto& c : cases) {
    const Inputs in = c.make();
    const standalone::Call r = standalone::call("anrect", c.nlhs, in.list());
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
  }
}

TEST(Anrect, TheClosedFormsPlateausAndCancellations) {
  // On the axis at 20 mm: cp from t0 = 13.33 us until the nearest edge (side 8 mm) arrives.
  const std::vector<double> axis = run(anrect({0, 0, 20}));
  const double t_edge = std::sqrt(16.0 + 400.0) / 1500 * 1000;  // us
  for (int j = 1334; j < static_cast<int>(t_edge / 0.01); ++j) EXPECT_EQ(axis[j], 1500) << j;
  EXPECT_EQ(axis[1333], 0);  // 13.33 us is just before t0 = 13.333.. us
  EXPECT_EQ(axis[2999], 0);
  // Above an edge, from the first arrival (at a sample) on: half of cp, until the far edges.
  const std::vector<double> edge = run(anrect({-5, 0, 0.9}, {10, 8}, {0.01, 200}));
  EXPECT_EQ(edge[59], 0);
  for (int j = 60; j < 200; ++j) EXPECT_NEAR(edge[j], 750, 1e-9) << j;
  // In the piston plane inside the piston: v cp at t = 0.
  EXPECT_EQ(run(anrect({1, 2, 0}, {10, 8}, {0.01, 10}, {0}, {2, 1500}))[0], 3000);
  // Outside in x, inside in y: zero (to rounding) until the nearest edge, 3 mm away, arrives.
  const std::vector<double> out = run(anrect({8, 1, 20}));
  const double near = std::sqrt(9.0 + 400.0) / 1500 * 1000;
  for (int j = 0; j + 1 < static_cast<int>(near / 0.01); ++j) EXPECT_NEAR(out[j], 0, 1e-9) << j;
  double peak = 0;
  for (double s : out) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 100);
  // Symmetric in the signs of x and y; doubling v doubles every sample.
  const std::vector<double> q = run(anrect({3, 2, 15}));
  EXPECT_TRUE(same_bits(q, run(anrect({-3, -2, 15}))));
  EXPECT_TRUE(same_bits(q, run(anrect({-3, 2, 15}))));
  std::vector<double> twice = q;
  for (double& s : twice) s *= 2;
  EXPECT_TRUE(same_bits(twice, run(anrect({3, 2, 15}, {10, 8}, {0.01, 3000}, {0}, {2, 1500}))));
}

TEST(Anrect, TheArrivalsSamplesAloneGiveTheColumnOfEverySample) {
  const struct {
    double x, y, z, delay;
  } points[] = {
      {0, 0, 20, 0}, {3, 2, 15, 2}, {8, 1, 20, 0}, {1, 7, 5, 1},  {12, 9, 30, 10},
      {2, 1, 0, 0},  {5, 4, 10, 0}, {0, 0, 1, -1}, {20, 0, 2, 0}, {4.5, 0, 25, 30},
      // Above an edge and above a corner, with a sample at the first arrival t0 itself.
      {-5, 0, 0.9, 0}, {5, 4, 0.9, 0}, {5, 0, 0.9, 0},
  };
  for (const auto& p : points) {
    const std::vector<double> h = run(anrect({p.x, p.y, p.z}, {10, 8}, {0.01, 3000}, {p.delay}));
    const std::vector<double> ref =
        every_sample(p.x, p.y, p.z, 10, 8, 0.01, 3000, p.delay, 1, 1500);
    EXPECT_TRUE(same_bits(h, ref)) << p.x << " " << p.y << " " << p.z;
    for (double s : h) ASSERT_FALSE(std::isnan(s));
  }
  // A delay past the last arrival gives a zero column.
  EXPECT_EQ(run(anrect({0, 0, 20}, {10, 8}, {0.01, 100}, {50})), std::vector<double>(100, 0.0));
}

// Units in the last place between a and b (finite, of one sign).
double ulps(double a, double b) {
  return std::fabs(a - b) / (std::nextafter(std::fabs(b), INFINITY) - std::fabs(b));
}

TEST(Anrect, ItsArccosineIsWithinAnUlpOfTheCorrectlyRoundedOne) {
  // Dense on [-1, 1] and near its ends, across the branch limits at +-1/2, and the special
  // values. glibc's acos is within an ulp of the exact value as well, so the two may differ by
  // up to 2.
  double worst = 0;
  const auto check = [&worst](double x) {
    const double e = ulps(vemba::closed_acos(x), std::acos(x));
    worst = std::max(worst, e);
    ASSERT_LE(e, 2.0) << x;
  };
  for (int i = 0; i <= 2000000; ++i) check(-1 + i * 1e-6);
  for (double d = 1e-300; d < 0.1; d *= 1.01) {
    check(1 - d);
    check(-1 + d);
    check(d);
    check(-d);
  }
  for (double b : {0.5, -0.5})
    for (int k = -50; k <= 50; ++k) check(b + k * 0x1p-53);
  EXPECT_LE(worst, 1.0);
  EXPECT_EQ(vemba::closed_acos(1), 0);
  EXPECT_EQ(vemba::closed_acos(-1), std::acos(-1.0));
  EXPECT_EQ(vemba::closed_acos(0), std::acos(0.0));
  const double inf = INFINITY;
  for (double x : {1 + 0x1p-52, -1 - 0x1p-52, 2.0, inf, -inf, std::nan("")})
    EXPECT_TRUE(std::isnan(vemba::closed_acos(x))) << x;
}

TEST(Anrect, EmptyResultsHaveTheirShape) {
  const auto shape = [](const Inputs& in) {
    const standalone::Call c = standalone::call("anrect", 1, in.list());
    EXPECT_FALSE(c.failed) << c.error;
    return std::make_pair(mxGetM(c.out[0].get()), mxGetN(c.out[0].get()));
  };
  EXPECT_EQ(shape(anrect({0, 0, 20}, {10, 8}, {0.01, 0})),
            std::make_pair(std::size_t(0), std::size_t(1)));
  EXPECT_EQ(shape(anrect({}, {10, 8}, {0.01, 70})),
            std::make_pair(std::size_t(70), std::size_t(0)));
}

}  // namespace
