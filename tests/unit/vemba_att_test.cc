// vemba_att called by name through the standalone host: its texts, the arrival sample, unit sums,
// wrap-around, and the shapes of empty results.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using standalone::Class;
using testing_calls::Inputs;

Inputs att(const std::vector<double>& points, std::vector<double> sampling,
           std::vector<double> delay, std::vector<double> medium) {
  Inputs in;
  in.add(standalone::matrix(points.size() / 3, 3, points));
  in.add(standalone::matrix(1, sampling.size(), sampling));
  in.add(standalone::matrix(delay.size(), 1, delay));
  in.add(standalone::matrix(1, medium.size(), medium));
  return in;
}

std::vector<double> run(const Inputs& in) {
  const standalone::Call c = standalone::call("vemba_att", 1, in.list());
  EXPECT_FALSE(c.failed) << c.error;
  return c.failed ? std::vector<double>{} : standalone::values(c.out[0].get());
}

TEST(VembaAtt, BadCallsRaiseTheirMessageInTestOrder) {
  const auto good = [] { return att({0, 0, 10, 1, 1, 20}, {0.01, 100}, {0}, {1500, 0.5}); };
  const struct {
    int nlhs;
    std::function<Inputs()> make;
    const char* message;
  } cases[] = {
      {1, [&] { return good().drop(); }, "vemba_att requires 4 input arguments!"},
      {2, [&] { return good().drop(); }, "vemba_att requires 4 input arguments!"},
      {1, [&] { return good().add(standalone::scalar(1)); },
       "vemba_att requires 4 input arguments!"},
      {2, [&] { return good(); }, "vemba_att requires one output argument!"},
      {1, [&] { return good().set(0, standalone::matrix(2, 2)); },
       "Argument 1 must be a (number of observation points) x 3 matrix!"},
      {1,
       [&] {
         return good().set(1, standalone::row({0.01, 100, 1}));
       },
       "Argument 2 must be a vector of length 2!"},
      {1,
       [&] {
         return good().set(2, standalone::row({0, 0, 0}));
       },
       "Argument 3 must be a scalar or a vector with a length equal to the number of observation "
       "points!"},
      {1, [&] { return good().set(3, standalone::scalar(1500)); },
       "Argument 4 must be a vector of length 2!"},
      {1,
       [&] {
         return good().set(3, standalone::of_class(Class::Single, {1, 2}));
       },
       "Argument 4 must be a double matrix!"},
  };
  for (const auto& c : cases) {
    const Inputs in = c.make();
    const standalone::Call r = standalone::call("vemba_att", c.nlhs, in.list());
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
  }
  // No output asked for is fine.
  EXPECT_FALSE(standalone::call("vemba_att", 0, good().list()).failed);
}

TEST(VembaAtt, ThePulseArrivesOneSampleAfterTheTruncatedTimeAndWraps) {
  // r = 1.5 mm at 1500 m/s: 1 us, 10 samples of 0.1 us, so it = 11; a delay of 3 us gives
  // (1 - 3) / 0.1 + 1 = -19, which wraps to 1 of 20.
  const std::vector<double> h = run(att({0, 0, 0, 0, 1.5, 1.5}, {0.1, 20}, {0, 3}, {1500, 0}));
  ASSERT_EQ(h.size(), 40u);
  for (std::size_t k = 0; k < 20; ++k) {
    EXPECT_NEAR(h[k], k == 11 ? 1 : 0, 1e-12) << k;
    EXPECT_NEAR(h[20 + k], k == 1 ? 1 : 0, 1e-12) << k;
  }
  // With attenuation the pulse spreads but keeps its unit sum.
  const std::vector<double> a = run(att({0, 5, 0, 0, 30, 60}, {0.01, 4000}, {0}, {1500, 0.7}));
  for (std::size_t p = 0; p < 2; ++p) {
    double sum = 0, peak = 0;
    for (std::size_t k = 0; k < 4000; ++k) {
      sum += a[p * 4000 + k];
      peak = std::max(peak, a[p * 4000 + k]);
    }
    EXPECT_NEAR(sum, 1, 1e-12);
    EXPECT_LT(peak, 0.5);
  }
  // nt = 1: every column is [1].
  EXPECT_EQ(run(att({0, 0, 7, 1, 2, 3}, {0.02, 1}, {0}, {1500, 2})), (std::vector<double>{1, 1}));
}

TEST(VembaAtt, EmptyResultsHaveTheirShape) {
  const auto shape = [](const Inputs& in) {
    const standalone::Call c = standalone::call("vemba_att", 1, in.list());
    EXPECT_FALSE(c.failed) << c.error;
    return std::make_pair(mxGetM(c.out[0].get()), mxGetN(c.out[0].get()));
  };
  EXPECT_EQ(shape(att({}, {0.01, 50}, {0}, {1500, 0.5})),
            std::make_pair(std::size_t(50), std::size_t(0)));
  // A sample count below 1 gives columns of no samples.
  for (double nt : {0.0, -5.0, std::nan("")})
    EXPECT_EQ(shape(att({0, 0, 10}, {0.01, nt}, {0}, {1500, 0.5})),
              std::make_pair(std::size_t(0), std::size_t(1)));
  // An arrival that is not a number is taken as sample 0, not an undefined conversion.
  EXPECT_EQ(run(att({0, 0, 10}, {0.01, 8}, {std::nan("")}, {1500, 0})).size(), 8u);
}

}  // namespace
