// synfoc and synfoc_p called by name: their texts, the interpolated reading of one A-scan, the
// aperture, the candidate filter and the vector loop against the plain loop over every position,
// the threaded twin, a reconstruction that resolves what it should, and Ctrl-C.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calls.h"
#include "standalone.h"
#include "synthetic.h"

namespace {

using testing_calls::Inputs;
using testing_calls::run_ok;
using testing_calls::same_bits;

// A B-scan (M x N, column-major), positions (N x 3), delays, dt, cp, points (no x 3), aperture.
struct Scan {
  std::size_t M = 0;
  std::vector<double> bscan, positions, delays{0}, points;
  double dt = 1, cp = 1500, a = 10;
  std::size_t N() const { return positions.size() / 3; }
  std::size_t no() const { return points.size() / 3; }

  Inputs inputs(double cpus = 0) const {
    Inputs in;
    in.add(standalone::matrix(M, N(), bscan));
    in.add(standalone::matrix(N(), 3, positions));
    in.add(standalone::matrix(delays.size(), 1, delays));
    in.add(standalone::scalar(dt));
    in.add(standalone::scalar(cp));
    in.add(standalone::matrix(no(), 3, points));
    in.add(standalone::scalar(a));
    if (cpus != 0) in.add(standalone::scalar(cpus));
    return in;
  }
  vemba::SynfocCall call() const {
    vemba::SynfocCall c;
    c.bscan = bscan.data();
    c.M = M;
    c.N = N();
    c.positions = positions.data();
    c.delays = delays.data();
    c.delay_per_scan = delays.size() != 1;
    c.dt = dt;
    c.cp = cp;
    c.a = a;
    c.points = points.data();
    c.no = static_cast<std::int32_t>(no());
    return c;
  }
  // The plain loop over every position, point by point.
  std::vector<double> plain() const {
    std::vector<double> out;
    const std::size_t n = no();
    for (std::size_t i = 0; i < n; ++i)
      out.push_back(vemba::synfoc_plain(call(), points[i], points[n + i], points[2 * n + i]));
    return out;
  }
};

// Columns of rows given row by row.
std::vector<double> columns(const std::vector<std::vector<double>>& rows) {
  std::vector<double> out;
  for (std::size_t c = 0; c < rows[0].size(); ++c)
    for (const auto& r : rows) out.push_back(r[c]);
  return out;
}

// One position at the origin and one point straight below it: with cp = 1024 m/s and
// dt = 1000 / 512 us the two-way time of flight of depth z mm is exactly z samples. The A-scan's
// sample k holds 1000 + k^2.
Scan one_reading(double z, std::size_t M = 20) {
  Scan s;
  s.M = M;
  for (std::size_t k = 0; k < M; ++k) s.bscan.push_back(1000.0 + double(k * k));
  s.positions = {0, 0, 0};
  s.points = {0, 0, z};
  s.cp = 1024;
  s.dt = 1000.0 / 512;
  return s;
}

double sample(std::size_t k) { return 1000.0 + double(k * k); }

TEST(Synfoc, BadCallsRaiseTheirMessageInTestOrder) {
  const Scan good = one_reading(10);
  const auto with = [&good](std::size_t k, standalone::Array a, double cpus = 0) {
    return good.inputs(cpus).set(k, std::move(a));
  };
  const struct {
    const char* name;
    int nlhs;
    std::function<Inputs()> make;
    const char* message;
  } cases[] = {
      {"synfoc", 1, [&] { return good.inputs().drop(); }, "synfoc requires 7 input arguments!"},
      {"synfoc", 1, [&] { return good.inputs(2); }, "synfoc requires 7 input arguments!"},
      {"synfoc", 2, [&] { return good.inputs(); }, "Too many output arguments for synfoc!"},
      {"synfoc", 1, [&] { return with(1, standalone::matrix(2, 3)); },
       "Arg 2 must be a (number of transducer positions) x 3 matrix!"},
      {"synfoc", 1, [&] { return with(1, standalone::row({0, 0})); },
       "Arg 2 must be a (number of transducer positions) x 3 matrix!"},
      {"synfoc", 1, [&] { return with(2, standalone::row({0, 0})); },
       "Argument 3 (delay(s)) must be a scalar or a vector with a length equal to the number of "
       "A-scans!"},
      {"synfoc", 1, [&] { return with(3, standalone::row({1, 1})); },
       "Argument 4 (temporal sampling period) must be a scalar"},
      {"synfoc", 1, [&] { return with(4, standalone::matrix(0, 0)); },
       "Argument 5 (sound speed) must be a scalar!"},
      {"synfoc", 1, [&] { return with(5, standalone::row({0, 0})); },
       "Argument 6 must be a (number of observation points) x 3 matrix!"},
      {"synfoc", 1, [&] { return with(6, standalone::row({1, 2})); },
       "Argument 7 must be a scalar!"},
      {"synfoc", 1, [&] { return with(0, standalone::text("abc")); },
       "Argument 1 must be a double matrix!"},
      {"synfoc_p", 1, [&] { return good.inputs(); }, "synfoc_p requires 8 input arguments!"},
      {"synfoc_p", 2, [&] { return good.inputs(2); }, "Too many output arguments for synfoc_p!"},
      {"synfoc_p", 1, [&] { return with(6, standalone::row({1, 2}), 2); },
       "Argument 7 must be a scalar!"},
      {"synfoc_p", 1, [&] { return good.inputs(2).set(7, standalone::row({1, 2})); },
       "Argument 8 must be a scalar!"},
      {"synfoc_p", 1, [&] { return good.inputs(0.9); },
       "Argument 8 must be larger or equal to 1 (min number of CPUs)!"},
      {"synfoc_p", 1, [&] { return good.inputs(HUGE_VAL); },
       "Argument 8 must be larger or equal to 1 (min number of CPUs)!"},
      {"synfoc_p", 1, [&] { return good.inputs(std::nan("")); },
       "Argument 8 must be larger or equal to 1 (min number of CPUs)!"},
  };
  for (const auto& c : cases) {
    const Inputs in = c.make();
    const standalone::Call r = standalone::call(c.name, c.nlhs, in.list());
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
  }
}

TEST(Synfoc, ReadsTheAScanInterpolatedAtTheTwoWayTime) {
  const struct {
    double t;           // two-way time of flight, samples
    std::size_t M;      // samples per A-scan
    double expected;
  } cases[] = {
      {10, 20, sample(10)},                                  // f = 0: the sample alone
      {10.25, 20, 0.75 * sample(10) + 0.25 * sample(11)},    // f = 0.25
      {9.75, 20, 0.75 * sample(10) + 0.25 * sample(9)},      // f = -0.25
      {10.5, 20, 0.5 * sample(10) + 0.5 * sample(11)},       // a tie goes to the even sample
      {11.5, 20, 0.5 * sample(12) + 0.5 * sample(11)},
      {2, 20, sample(2)},                                    // k = 2 and k = M - 2 count
      {18, 20, sample(18)},
      {1, 20, 0},                                            // k = 1 and k = M - 1 do not
      {19, 20, 0},
      {1.6, 20, 0.6 * sample(2) + 0.4 * sample(1)},          // rounds to 2: reads sample 1
      {1.4, 20, 0},                                          // rounds to 1
      {3, 4, 0},                                             // M = 4: k = 2 only
      {2, 4, sample(2)},
      {2, 3, 0},
  };
  for (const auto& c : cases) {
    const Scan s = one_reading(c.t, c.M);
    const std::vector<double> got = run_ok("synfoc", s.inputs());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.expected) << "t = " << c.t << ", M = " << c.M;
  }
  // The delay counts twice: 1.953125 us is two samples less.
  Scan d = one_reading(12);
  d.delays = {1000.0 / 512};
  EXPECT_EQ(run_ok("synfoc", d.inputs())[0], sample(10));
}

TEST(Synfoc, TheApertureAdmitsPositionsWithinHalfItsWidth) {
  // Positions along x at 0, 3, 4 and 5 mm, one point at x = 0: each A-scan is constant, its
  // value the position's number, so the image is the sum of the admitted numbers.
  Scan s;
  s.M = 400;
  s.positions = columns({{0, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
  for (double v : {1, 10, 100, 1000}) s.bscan.insert(s.bscan.end(), s.M, v);
  s.points = {0, 0, 20};
  s.dt = 0.1;
  const struct {
    double a, expected;
  } cases[] = {{10, 1111}, {8, 111}, {7.999, 11}, {6, 11}, {0, 1}, {-1, 0}, {std::nan(""), 0}};
  for (const auto& c : cases) {
    s.a = c.a;
    EXPECT_EQ(run_ok("synfoc", s.inputs())[0], c.expected) << "a = " << c.a;
  }
}

// Random scans, positions in random order and on a line scan, with some NaN entries: the image
// of the plug-ins (vector loop and candidate filter) equals the plain loop over every position.
// The last trials put positions where the search for a run's candidates has its edges: exactly
// under the points with no aperture, infinitely far, NaN across, and a hair from a point with an
// aperture of a hair.
TEST(Synfoc, EqualsThePlainLoopOverEveryPosition) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int trial = 0; trial < 14; ++trial) {
    Scan s;
    s.M = 300 + 50 * (trial % 3);
    const std::size_t N = 40 + 37 * trial;
    const bool line = trial % 2 == 0;
    for (int axis = 0; axis < 3; ++axis)
      for (std::size_t j = 0; j < N; ++j)
        s.positions.push_back(axis == 0   ? (line ? -20 + 40.0 * j / N : 20 * u(rng))
                              : axis == 1 ? (line ? 0 : 5 * u(rng))
                                          : 0.5 * u(rng));
    for (std::size_t k = 0; k < s.M * N; ++k) s.bscan.push_back(u(rng));
    if (trial % 3 == 1) {
      s.delays.clear();
      for (std::size_t j = 0; j < N; ++j) s.delays.push_back(0.3 * u(rng));
    }
    s.dt = 0.05;
    s.a = trial == 5 ? HUGE_VAL : 3 + trial;
    // Points on a grid, taken down the columns or along the rows, and a few scattered ones.
    std::vector<double> px, py, pz;
    for (int i = 0; i < 30; ++i)
      for (int k = 0; k < 12; ++k) {
        const double x = -18 + 1.2 * (trial % 2 ? i : k), z = 5 + 0.4 * (trial % 2 ? k : i);
        px.push_back(x);
        py.push_back(trial > 8 && trial != 12 ? u(rng) : 0);
        pz.push_back(z);
      }
    for (int k = 0; k < 5; ++k) {
      px.push_back(20 * u(rng));
      py.push_back(u(rng));
      pz.push_back(10 + 5 * u(rng));
    }
    if (trial == 3) {
      px[7] = std::nan("");
      s.positions[5] = std::nan("");
      s.bscan[9] = std::nan("");
    }
    if (trial == 4) s.delays = {std::nan("")};
    if (trial == 12) {
      s.a = 0;
      for (std::size_t j = 0; j < N; ++j) s.positions[j] = -18 + 1.2 * static_cast<double>(j % 30);
    }
    if (trial == 13) {
      s.a = 1e-300;
      s.positions[0] = HUGE_VAL;
      s.positions[1] = -HUGE_VAL;
      s.positions[N + 2] = std::nan("");
      s.positions[3] = px[0] + 1e-160;
      s.positions[4] = px[0];
      s.positions[N + 3] = s.positions[N + 4] = py[0];
      s.positions[2 * N + 3] = s.positions[2 * N + 4] = 0;
    }
    s.points = px;
    s.points.insert(s.points.end(), py.begin(), py.end());
    s.points.insert(s.points.end(), pz.begin(), pz.end());
    const std::vector<double> plain = s.plain();
    if (trial >= 12) {
      EXPECT_NE(plain[0], 0) << "trial " << trial << " counts no position";
    }
    const std::vector<double> serial = run_ok("synfoc", s.inputs());
    EXPECT_TRUE(same_bits(serial, plain)) << "trial " << trial;
    for (double cpus : {1.0, 3.0, 1000.0, 1e9})
      EXPECT_TRUE(same_bits(run_ok("synfoc_p", s.inputs(cpus)), plain))
          << "trial " << trial << ", " << cpus << " CPUs";
    // The scalar loop of the kernel, too.
    std::vector<double> own(s.no());
    const std::atomic<bool> never{false};
    EXPECT_TRUE(vemba::image_points(s.call(), 0, s.call().no, own.data(), vemba::Isa::Scalar,
                                    never));
    EXPECT_TRUE(same_bits(own, plain)) << "trial " << trial;
  }
}

TEST(Synfoc, DepthsFarBeyondTheBandsOfATinySoundSpeedAreOrderedToo) {
  // A subnormal cp makes the threaded image's depth bands so thin that z / band overflows: the
  // points still fall in a finite number of bands, and give the plain loop's bits (none here,
  // every reading beyond the A-scans). Points at one depth and at two.
  for (const std::vector<double>& z : {std::vector<double>{30, 30}, {30, -5}}) {
    Scan s = one_reading(10);
    s.cp = 2.7e-309;
    s.points = {0, 1, 0, 0, z[0], z[1]};
    for (double cpus : {1.0, 2.0})
      EXPECT_TRUE(same_bits(run_ok("synfoc_p", s.inputs(cpus)), s.plain())) << cpus << " CPUs";
  }
}

TEST(Synfoc, EmptyImagesHaveTheirShape) {
  Scan s = one_reading(10);
  s.points.clear();
  for (const char* name : {"synfoc", "synfoc_p"}) {
    const Inputs in = s.inputs(std::string(name) == "synfoc_p" ? 4 : 0);
    const standalone::Call c = standalone::call(name, 1, in.list());
    ASSERT_FALSE(c.failed) << c.error;
    EXPECT_EQ(mxGetM(c.out[0].get()), 0u);
    EXPECT_EQ(mxGetN(c.out[0].get()), 1u);
  }
  // An empty B-scan: no positions, every point 0.
  Scan e;
  e.points = {0, 0, 1, 2, 0, 1};
  EXPECT_EQ(run_ok("synfoc", e.inputs()), std::vector<double>(2, 0.0));
}

// A line scan of point scatterers, each echo a 5 MHz pulse of two cycles at the two-way time of
// flight; the image along x at the scatterers' depth.
std::vector<double> lateral_profile(const std::vector<double>& scatterers_x, double z0,
                                    std::vector<double>& xs_out) {
  Scan s;
  s.dt = 0.01;
  s.cp = 1500;
  s.M = 4000;
  const int N = 201;
  for (int axis = 0; axis < 3; ++axis)
    for (int j = 0; j < N; ++j) s.positions.push_back(axis == 0 ? -10 + 0.1 * j : 0);
  s.bscan.assign(s.M * N, 0.0);
  const double pi = std::atan(1.0) * 4, f0 = 5;  // MHz
  for (int j = 0; j < N; ++j)
    for (double sx : scatterers_x) {
      const double xj = s.positions[static_cast<std::size_t>(j)];
      const double tof = 2 * std::sqrt((xj - sx) * (xj - sx) + z0 * z0) / s.cp * 1000;  // us
      for (std::size_t k = 0; k < s.M; ++k) {
        const double t = k * s.dt - tof;
        if (std::fabs(t) < 0.2)
          s.bscan[j * s.M + k] += std::cos(2 * pi * f0 * t) * std::exp(-t * t / (2 * 0.05 * 0.05));
      }
    }
  s.a = 10;
  for (int i = 0; i <= 120; ++i) {
    xs_out.push_back(-3 + 0.05 * i);
  }
  for (double x : xs_out) s.points.push_back(x);
  for (std::size_t i = 0; i < xs_out.size(); ++i) s.points.push_back(0);
  for (std::size_t i = 0; i < xs_out.size(); ++i) s.points.push_back(z0);
  return run_ok("synfoc_p", s.inputs(4));
}

// The local maxima of |profile| above half its largest value.
std::vector<double> peaks(const std::vector<double>& p, const std::vector<double>& xs) {
  double top = 0;
  for (double v : p) top = std::max(top, std::fabs(v));
  std::vector<double> at;
  for (std::size_t i = 1; i + 1 < p.size(); ++i)
    if (std::fabs(p[i]) > top / 2 && std::fabs(p[i]) >= std::fabs(p[i - 1]) &&
        std::fabs(p[i]) > std::fabs(p[i + 1]))
      at.push_back(xs[i]);
  return at;
}

TEST(Synfoc, AReconstructionResolvesWhatTheApertureCan) {
  // At 20 mm a 10 mm aperture at 5 MHz (wavelength 0.3 mm) resolves some 0.3 mm laterally.
  std::vector<double> xs;
  const std::vector<double> one = lateral_profile({0.5}, 20, xs);
  EXPECT_EQ(peaks(one, xs), std::vector<double>{0.5});
  xs.clear();
  const std::vector<double> near = peaks(lateral_profile({-0.05, 0.05}, 20, xs), xs);
  EXPECT_EQ(near.size(), 1u) << "0.1 mm apart: one blob";
  xs.clear();
  const std::vector<double> far = peaks(lateral_profile({-1, 1}, 20, xs), xs);
  ASSERT_EQ(far.size(), 2u) << "2 mm apart: two";
  EXPECT_NEAR(far[0], -1, 0.051);
  EXPECT_NEAR(far[1], 1, 0.051);
}

TEST(Synfoc, CtrlCEndsALongImage) {
  // Every position reaches every point: 20,000 x 20,000 readings.
  Scan s;
  s.M = 100;
  const std::size_t N = 20000;
  s.positions.assign(3 * N, 0.0);
  s.bscan.assign(s.M * N, 1.0);
  s.points.assign(3 * 20000, 1.0);
  s.a = HUGE_VAL;
  // A signal that arrives after the call has ended must not end the test program.
  const auto before = std::signal(SIGINT, SIG_IGN);
  for (const char* name : {"synfoc", "synfoc_p"}) {
    for (bool by_signal : {false, true}) {
      const bool threaded = std::string(name) == "synfoc_p";
      const standalone::Call c =
          testing_calls::interrupted_call(name, s.inputs(threaded ? 3 : 0), by_signal);
      EXPECT_TRUE(c.failed) << name;
      EXPECT_EQ(c.error, "CTRL-C pressed!\n") << name;
      if (threaded) {
        EXPECT_NE(c.console.find("Thread for observation points 1 -> 6666 bailing out!\n"),
                  std::string::npos)
            << c.console;
      }
    }
  }
  std::signal(SIGINT, before);
}

}  // namespace
