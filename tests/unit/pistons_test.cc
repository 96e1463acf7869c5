// The circular, line and focused piston plug-ins called by name through the standalone host: the
// message of every kind of bad call, in test order, and threaded twins equal to their serial
// plug-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;
using testing_calls::Inputs;
using testing_calls::interrupted_call;
using testing_calls::run_ok;
using testing_calls::same_bits;

enum class Kind { Circ, Line, RectF, CircF, Sphere, Cylind };

struct Plugin {
  std::string name;
  Kind kind;
  bool threaded;
  std::string in_msg, out_msg;                     // the count texts
  std::string level_msg = "Unknown error level!";  // an unknown error level
  std::string chord_msg = "";                      // a cylinder's b above 2R
  bool focused() const { return kind == Kind::RectF || kind == Kind::CircF; }
  int cpu_pos() const { return focused() ? 8 : 6; }
  int level_pos() const { return cpu_pos() + (threaded ? 1 : 0); }
  // A valid argument 2.
  std::vector<double> geometry() const {
    switch (kind) {
      case Kind::Circ:
      case Kind::CircF:
        return {5};
      case Kind::Line:
        return {10};
      case Kind::RectF:
        return {10, 8};
      case Kind::Sphere:
        return {5, 30};
      case Kind::Cylind:
        return {10, 8, 30};
    }
    return {};
  }
};

const char* const CHORD_F =
    "Error in vembacylind_f: the y-size, b, must be less than the diameter 2R!\n";
const char* const CHORD_D =
    "Error in vembacylind_d: the y-size, b, must be less than the diameter 2R!\n";

const Plugin PLUGINS[] = {
    {"vembacirc", Kind::Circ, false, "vembacirc requires 5 or 6 input arguments!",
     "Too many output arguments for vembacirc!"},
    {"vembacirc_p", Kind::Circ, true, "vembacirc_p requires 6 or 7 input arguments!",
     "Too many output arguments for vembacirc_p!"},
    {"vembaline", Kind::Line, false, "vembaline requires 5 or 6 input arguments!",
     "Too many output arguments for vembaline!"},
    {"vembaline_p", Kind::Line, true, "vembaline_p requires 6 or 7 input arguments!",
     "Too many output arguments for vembaline_p!"},
    {"vembarect_f", Kind::RectF, false, "vembarect_f requires 7 or 8 input arguments!",
     "Too many output arguments for vembarect_f!"},
    // The threaded focused twins name their serial plug-in in these texts.
    {"vembarect_f_p", Kind::RectF, true, "vembarect_f_p requires 8 or 9 input arguments!",
     "Too many output arguments for vembarect_f!"},
    {"vembacirc_f", Kind::CircF, false, "vembacirc_f requires 7 or 8 input arguments!",
     "Too many output arguments for vembacirc_f!"},
    {"vembacirc_f_p", Kind::CircF, true, "vembacirc_f requires 8 or 9 input arguments!",
     "Too many output arguments for vembacirc_f!"},
    {"vembasphere_f", Kind::Sphere, false, "vembasphere_f requires 5 or 6 input arguments!",
     "Too many output arguments for vembasphere_f!"},
    // With a "d" before the name.
    {"vembasphere_d", Kind::Sphere, false, "vembasphere_d requires 5 or 6 input arguments!",
     "Too many output arguments for dvembasphere_d!"},
    {"vembasphere_f_p", Kind::Sphere, true, "vembasphere_f_p requires 6 or 7 input arguments!",
     "Too many output arguments for vembasphere_f_p!", "vembasphere_f_p: Unknown error level!"},
    {"vembasphere_d_p", Kind::Sphere, true, "vembasphere_d_p requires 6 or 7 input arguments!",
     "Too many output arguments for vembasphere_d_p!", "vembasphere_d_p: Unknown error level!"},
    // Blanks before "!" in three of the four; the twins' geometry texts name the serial plug-in.
    {"vembacylind_f", Kind::Cylind, false, "vembacylind_f requires 5 or 6 input arguments!",
     "Too many output arguments for vembacylind_f !", "Unknown error level!", CHORD_F},
    {"vembacylind_d", Kind::Cylind, false, "vembacylind_d requires 5 or 6 input arguments!",
     "Too many output arguments for vembacylind_d!", "Unknown error level!", CHORD_D},
    {"vembacylind_f_p", Kind::Cylind, true, "vembacylind_f_p requires 6 or 7 input arguments!",
     "Too many output arguments for vembacylind_f_p !", "Unknown error level!", CHORD_F},
    {"vembacylind_d_p", Kind::Cylind, true, "vembacylind_d_p requires 6 or 7 input arguments!",
     "Too many output arguments for vembacylind_d_p !", "Unknown error level!", CHORD_D},
};

const Plugin& plugin(const std::string& name) {
  for (const Plugin& p : PLUGINS)
    if (p.name == name) return p;
  throw std::invalid_argument(name);
}

// A call of the plug-in at the points (given column by column), with the sampling, alpha, and
// the other arguments filled in: focusing method and F = 20, CPU count.
Inputs call_of(const Plugin& p, const std::vector<double>& points, std::vector<double> sampling,
               double alpha = 0, const char* focus = "x", double cpus = 2) {
  Inputs in(points, p.geometry(), std::move(sampling), {0}, {1, 1500, alpha});
  if (p.focused()) in.add(standalone::text(focus)).add(standalone::scalar(20));
  if (p.threaded) in.add(standalone::scalar(cpus));
  return in;
}

// A valid call without the error level: three points in front of the piston, all in bounds.
Inputs good(const Plugin& p, double alpha = 0, const char* focus = "x") {
  return call_of(p, {0, 3, 8, 0, 1, -2, 20, 20, 25}, {0.25, 0.25, 0.02, 1500}, alpha, focus);
}

std::string arg(int pos, const std::string& rest) {
  return "Argument " + std::to_string(pos) + " " + rest;
}

struct BadCall {
  int nlhs;
  std::function<Inputs()> make;
  std::string message;
};

std::vector<BadCall> bad_calls(const Plugin& p) {
  const auto with = [p](std::size_t k, std::vector<double> a) {
    return [p, k, a] { return good(p).set(k, standalone::matrix(1, a.size(), a)); };
  };
  std::vector<BadCall> c;
  c.push_back({1, [p] { return good(p).drop(); }, p.in_msg});
  c.push_back({3, [p] { return good(p).drop(); }, p.in_msg});  // the input count comes first
  c.push_back({1, [p] { return good(p).add(standalone::text("stop")).add(standalone::text("x")); },
               p.in_msg});
  c.push_back({3, [p] { return good(p); }, p.out_msg});
  c.push_back({1, [p] { return good(p).set(0, standalone::matrix(3, 2)); },
               arg(1, "must be a (number of observation points) x 3 matrix!")});
  c.push_back({1,
               [p] {
                 return good(p).set(1, standalone::of_class(Class::Int32, {1, 1}));
               },
               arg(2, "must be a double matrix!")});
  const double inf = INFINITY, nan = NAN;
  const std::string sides = arg(3, "must hold positive finite cell sizes dx and dy!");
  switch (p.kind) {
    case Kind::Circ:
    case Kind::CircF:
      c.push_back({1, with(1, {1, 2}), arg(2, "must be a scalar!")});
      for (double R : {inf, 1e200, nan})  // 1e200: R^2 overflows
        c.push_back({1, with(1, {R}), arg(2, "must hold a finite radius!")});
      c.push_back({1, with(2, {1e-15, 0.25, 0.02, 100}),
                   arg(3, "holds cell sizes dx and dy too small for the radius!")});
      break;
    case Kind::Line:
      c.push_back({1, with(1, {1, 2}), arg(2, "must be a scalar!")});
      c.push_back({1, with(1, {-inf}), arg(2, "must hold a finite length!")});
      c.push_back({1, with(2, {1e-15, 0.25, 0.02, 100}),
                   arg(3, "holds a cell size dx too small for the line length!")});
      break;
    case Kind::RectF:
      c.push_back({1, with(1, {1, 2, 3}), arg(2, "must be a 2 element vector!")});
      c.push_back({1, with(1, {10, nan}), arg(2, "must hold finite piston sides!")});
      c.push_back({1, with(2, {0.25, 1e-15, 0.02, 100}),
                   arg(3, "holds cell sizes dx and dy too small for the piston sides!")});
      break;
    case Kind::Sphere:
      c.push_back({1, with(1, {5}), arg(2, "must be a vector of length 2!")});
      for (const std::vector<double>& g : {std::vector<double>{inf, 30}, {5, nan}, {1e200, 1e300}})
        c.push_back({1, with(1, g), arg(2, "must hold a finite radius and radius of curvature!")});
      c.push_back({1, with(2, {0.25, 1e-15, 0.02, 100}),
                   arg(3, "holds cell sizes dx and dy too small for the radius!")});
      break;
    case Kind::Cylind:
      c.push_back({1, with(1, {10, 8}), arg(2, "must be a vector of length 3!")});
      for (const std::vector<double>& g :
           {std::vector<double>{inf, 8, 30}, {10, nan, 30}, {10, 8, -inf}})
        c.push_back({1, with(1, g), arg(2, "must hold a finite size and radius!")});
      // Too many cells along the length, or too many angular steps across the opening.
      for (const std::vector<double>& s :
           {std::vector<double>{1e-15, 0.25, 0.02, 100}, {0.25, 1e-15, 0.02, 100}})
        c.push_back(
            {1, with(2, s), arg(3, "holds cell sizes dx and dy too small for the cylinder!")});
      // b > 2R: after every argument test, before any output.
      c.push_back({1, with(1, {10, 60.000001, 30}), p.chord_msg});
      c.push_back(
          {1,
           [p] {
             return good(p).set(1, standalone::row({10, 61, 30})).add(standalone::text("Stop"));
           },
           p.level_msg});
      break;
  }
  c.push_back({1, with(2, {1, 1, 1}), arg(3, "must be a vector of length 4!")});
  for (double d : {0.0, -0.1, nan, inf}) {
    c.push_back(
        {1, with(2, {d, 0.25, 0.02, 100}),
         p.kind == Kind::Line ? arg(3, "must hold a positive finite cell size dx!") : sides});
    if (p.kind != Kind::Line) c.push_back({1, with(2, {0.25, d, 0.02, 100}), sides});
  }
  c.push_back({1, with(3, {0, 0}),
               arg(4,
                   "must be a scalar or a vector with a length equal to the number of "
                   "observation points!")});
  c.push_back({1, with(4, {1, 1500}), arg(5, "must be a vector of length 3!")});
  if (p.focused()) {
    c.push_back(
        {1, [p] { return good(p).set(5, standalone::scalar(1)); }, arg(6, "must be a string")});
    for (const std::string& m :
         std::vector<std::string>{"X", "x ", " x", "ud", "xy+", "", "offf", std::string(300, 'x')})
      c.push_back(
          {1, [p, m] { return good(p).set(5, standalone::text(m)); }, "Unknown focusing method!"});
    // The method is tested before the focal distance, and F before the CPUs.
    c.push_back({1,
                 [p] {
                   return good(p).set(5, standalone::text("z")).set(6, standalone::row({1, 2}));
                 },
                 "Unknown focusing method!"});
    c.push_back({1, with(6, {1, 2}), arg(7, "must be a scalar!")});
  }
  if (p.threaded) {
    const std::size_t k = static_cast<std::size_t>(p.cpu_pos() - 1);
    c.push_back({1, with(k, {2, 2}), arg(p.cpu_pos(), "must be a scalar!")});
    c.push_back({1, with(k, {0.9}),
                 arg(p.cpu_pos(), "must be larger or equal to 1 (min number of CPUs)!")});
  }
  c.push_back({1, [p] { return good(p).add(standalone::scalar(1)); },
               arg(p.level_pos(), "must be a string")});
  c.push_back({1, [p] { return good(p).add(standalone::text("Warn")); }, p.level_msg});
  return c;
}

TEST(Pistons, BadCallsRaiseTheirMessageInTestOrder) {
  for (const Plugin& p : PLUGINS) {
    for (const BadCall& b : bad_calls(p)) {
      const Inputs in = b.make();
      const standalone::Call r = standalone::call(p.name, b.nlhs, in.list());
      EXPECT_TRUE(r.failed) << p.name << ": " << b.message;
      EXPECT_EQ(r.error, b.message) << p.name;
      EXPECT_EQ(r.console, "") << p.name;
      for (const Array& a : r.out) EXPECT_EQ(a, nullptr);
    }
    // Every focusing method and error level is accepted.
    if (p.focused()) {
      for (const char* m : {"off", "x", "y", "xy", "x+y"})
        EXPECT_FALSE(run_ok(p.name, good(p, 0, m)).empty());
    }
    for (const char* level : {"stop", "warn", "ignore"})
      EXPECT_FALSE(run_ok(p.name, good(p).add(standalone::text(level))).empty());
  }
}

TEST(Pistons, CurvedSurfacesAtTheEdgesOfTheirGeometry) {
  const auto h_of = [](const std::string& name, std::vector<double> point,
                       std::vector<double> geometry, std::vector<double> sampling) {
    Inputs in(point, geometry, sampling, {0}, {1, 1500, 0});
    in.add(standalone::text("ignore"));
    const standalone::Call c = standalone::call(name, 2, in.list());
    EXPECT_FALSE(c.failed) << name << ": " << c.error;
    if (c.failed) return std::vector<double>{};
    EXPECT_EQ(standalone::values(c.out[1].get()), std::vector<double>{0}) << name;
    return standalone::values(c.out[0].get());
  };
  const auto nonzero = [](const std::vector<double>& h) {
    std::size_t n = 0;
    for (double v : h) n += v != 0;
    return n;
  };
  const struct {
    const char* name;
    std::vector<double> point, geometry, sampling;
    std::size_t samples;  // non-zero samples expected; SIZE_MAX: more than one
  } cases[] = {
      // dy > R: asin(dy / R) is not a number and no row is visited.
      {"vembacylind_f", {0, 0, 20}, {10, 2, 1}, {0.1, 1.5, 0.01, 4000}, 0},
      {"vembacylind_d", {0, 0, 20}, {10, 2, 1}, {0.1, 1.5, 0.01, 4000}, 0},
      // b = 2R: the rows span the half cylinder.
      {"vembacylind_f", {0, 0, 20}, {4, 20, 10}, {0.1, 0.1, 0.01, 4000}, SIZE_MAX},
      // dy > 4R: the first row lies beyond R.
      {"vembasphere_f", {0, 0, 20}, {1, 30}, {0.1, 4.5, 0.01, 4000}, 0},
      {"vembasphere_d", {0, 0, 20}, {1, 30}, {0.1, 4.5, 0.01, 4000}, 0},
      // Below the rim and farther from the axis than the surface at that depth: all hidden.
      {"vembasphere_f", {20, 0, 0.5}, {10, 20}, {0.2, 0.2, 0.01, 4000}, 0},
      {"vembacylind_f", {0, 30, 0.1}, {10, 8, 10}, {0.2, 0.2, 0.01, 4000}, 0},
      {"vembacylind_f", {40, 0, 0.1}, {10, 8, 10}, {0.2, 0.2, 0.01, 4000}, 0},  // by xo alone
  };
  for (const auto& c : cases) {
    const std::vector<double> h = h_of(c.name, c.point, c.geometry, c.sampling);
    if (c.samples == SIZE_MAX)
      EXPECT_GT(nonzero(h), 1u) << c.name;
    else
      EXPECT_EQ(nonzero(h), c.samples) << c.name;
  }
  // At the centre of curvature of a concave cap every cell is at Rcurv: one sample, holding the
  // cells' areas, close to the cap's area 2 pi Rcurv zrim.
  const double R = 5, Rc = 20, cell = 0.01, dt = 0.01, cp = 1500;
  const std::vector<double> h = h_of("vembasphere_f", {0, 0, Rc}, {R, Rc}, {cell, cell, dt, 2000});
  ASSERT_EQ(nonzero(h), 1u);
  const double area = 2 * M_PI * Rc * (Rc - std::sqrt(Rc * Rc - R * R));
  double sample = 0;
  for (double v : h) sample += v;
  EXPECT_NEAR(sample / (1 / (2 * M_PI * Rc) / dt * 1000), area, 2e-3 * area);
  EXPECT_NE(h[static_cast<std::size_t>(std::nearbyint(Rc * 1000 / cp / dt))], 0);
  // A cylinder's b above 2R is not tested without points.
  Inputs none({}, {10, 61, 30}, {0.1, 0.1, 0.01, 100}, {0}, {1, 1500, 0});
  for (const char* name : {"vembacylind_f", "vembacylind_d"})
    EXPECT_EQ(mxGetN(standalone::call(name, 1, none.list()).out.at(0).get()), 0u) << name;
}

TEST(Pistons, CapsBeyondTheirSphereGiveValuesThatAreNotNumbersAndNothingWorse) {
  // R + dx above Rcurv: corners off the sphere have heights, areas and distances that are not
  // numbers. Such cells are reported as out of bounds at "warn" (or add NaN where only their area
  // is not a number); the call ends normally.
  for (const char* name : {"vembasphere_f", "vembasphere_d", "vembasphere_f_p"}) {
    Inputs in({0, 0, 20}, {10, 8}, {0.5, 0.5, 0.01, 4000}, {0}, {1, 1500, 0});
    if (std::string(name).back() == 'p') in.add(standalone::scalar(2));
    in.add(standalone::text("warn"));
    const standalone::Call c = standalone::call(name, 2, in.list());
    ASSERT_FALSE(c.failed) << name << ": " << c.error;
    EXPECT_NE(c.console.find("SIR out of bounds (offset = "), std::string::npos) << name;
    EXPECT_EQ(standalone::values(c.out[1].get()), std::vector<double>{-2}) << name;
  }
}

TEST(Pistons, LineWidthIsFreeAndOnlyScalesTheResponse) {
  Inputs thin({0, 0, 20}, {10}, {0.1, 0, 0.02, 1500}, {0}, {1, 1500, 0});
  const std::vector<double> zero = run_ok("vembaline", thin);
  EXPECT_EQ(zero, std::vector<double>(1500, 0.0));
  Inputs wide({0, 0, 20}, {10}, {0.1, 3, 0.02, 1500}, {0}, {1, 1500, 0});
  Inputs unit({0, 0, 20}, {10}, {0.1, 1, 0.02, 1500}, {0}, {1, 1500, 0});
  const std::vector<double> h3 = run_ok("vembaline", wide), h1 = run_ok("vembaline", unit);
  for (std::size_t k = 0; k < h1.size(); ++k) EXPECT_NEAR(h3[k], 3 * h1[k], 1e-12 * h3[k]);
}

TEST(Pistons, ThreadedTwinsEqualTheSerialPluginsBitForBit) {
  for (vemba::CellModel model : {vemba::CellModel::Point, vemba::CellModel::Footprint}) {
    const testing_calls::CellModelScope scope(model);
    for (const Plugin& twin : PLUGINS) {
      if (!twin.threaded) continue;
      const std::string threaded = twin.name;
      const std::string serial = threaded.substr(0, threaded.size() - 2);
      const Plugin* ps = &plugin(serial);
      const Plugin* pt = &twin;
      for (const auto& [alpha, nt] : {std::pair{0.0, 1600.0}, {0.7, 1600.0}, {5.0, 1599.0}}) {
        for (int no : {0, 1, 5, 9}) {
          std::vector<double> pts;
          for (int c = 0; c < 3; ++c)
            for (int i = 0; i < no; ++i) pts.push_back(c == 2 ? 15 + 0.3 * i : 0.7 * i - 3 * c);
          const auto make = [&, alpha = alpha, nt = nt](const Plugin& p, double cpus) {
            // A coarse surface keeps the attenuated calls short.
            const double cell = alpha == 0 ? 0.2 : 1.0;
            return call_of(p, pts, {cell, cell, 0.02, nt}, alpha, "xy", cpus);
          };
          const std::vector<double> h = run_ok(serial, make(*ps, 0));
          for (double cpus : {1.0, 2.0, 3.0, 16.0})
            EXPECT_TRUE(same_bits(h, run_ok(threaded, make(*pt, cpus))))
                << threaded << ", " << no << " points, " << cpus << " cpus, alpha " << alpha << ", "
                << vemba::cell_model_name(model);
        }
      }
    }
  }
}

TEST(Pistons, TheCellModelSettingReachesEveryPluginAtEachCall) {
  // Each plug-in reads the setting when called: footprint columns differ from the point ones,
  // keep their sums, and after the setting goes back the point columns are as they were.
  for (const Plugin& p : PLUGINS) {
    std::vector<double> pts = {0.7, 3.1, -0.4, 2.2, 14, 17};
    const auto call = [&] {
      return run_ok(p.name, call_of(p, pts, {0.3, 0.3, 0.01, 3000}, 0, "xy", 2));
    };
    const std::vector<double> point = call();
    std::vector<double> foot;
    {
      const testing_calls::CellModelScope scope(vemba::CellModel::Footprint);
      foot = call();
    }
    EXPECT_FALSE(same_bits(point, foot)) << p.name;
    double sp = 0, sf = 0;
    for (double v : point) sp += v;
    for (double v : foot) sf += v;
    EXPECT_NEAR(sf, sp, 1e-12 * std::fabs(sp)) << p.name;
    EXPECT_TRUE(same_bits(point, call())) << p.name;
  }
}

TEST(Pistons, OutOfBoundsCellsAreReportedPerLevelInEveryPlugin) {
  for (const Plugin& p : PLUGINS) {
    // nt = 10: every cell of the piston 20 mm away lands beyond the column.
    Inputs in = call_of(p, {0, 0, 20}, {1, 1, 0.02, 10}, 0, "off", 3);
    in.add(standalone::text("warn"));
    const standalone::Call warn = standalone::call(p.name, 2, in.list());
    ASSERT_FALSE(warn.failed) << p.name;
    EXPECT_EQ(warn.console.rfind("SIR out of bounds (offset = ", 0), 0u) << p.name;
    EXPECT_EQ(standalone::values(warn.out[1].get()), std::vector<double>{-2});
    in.set(in.args.size() - 1, standalone::text("stop"));
    const standalone::Call stop = standalone::call(p.name, 2, in.list());
    EXPECT_TRUE(stop.failed);
    EXPECT_EQ(stop.error, "");
  }
}

TEST(Pistons, AnInterruptEndsAPointOfAnEnormousSurface) {
  // 1 um cells: over 10^9 cells a point, far more than any table holds, all in bounds; the twins
  // with attenuation.
  for (const Plugin& p : PLUGINS) {
    std::vector<double> geometry = p.geometry();
    for (double& g : geometry) g *= 4;
    Inputs in = call_of(p, {0, 1, 2, 3, 0, 0, 0, 0, 40, 40, 40, 40}, {0.001, 0.001, 0.01, 8000},
                        p.threaded ? 0.5 : 0, "x+y", 4);
    in.set(1, standalone::matrix(1, geometry.size(), geometry));
    if (p.kind == Kind::Line) in.set(2, standalone::row({1e-8, 1, 0.01, 8000}));
    const standalone::Call c = interrupted_call(p.name, in, false);
    EXPECT_EQ(c.error, "CTRL-C pressed!\n") << p.name;
    if (p.threaded) {
      EXPECT_NE(c.console.find("Thread for observation points 4 -> 4 bailing out!\n"),
                std::string::npos)
          << p.name;
    }
    EXPECT_FALSE(run_ok(p.name, good(p)).empty()) << "the next call runs";
  }
}

// Under the exact cell model, where no cell is counted, a call of many long columns stops as
// well: a 100 mm square 1 mm away (some 4,000 samples a point, each a closed form), lossless
// and attenuated, serially and on 4 threads. The lossless columns come four samples at a time
// and the whole call lasts about a tenth of a second: the interrupt comes 10 ms in.
TEST(Pistons, AnInterruptEndsAnExactCall) {
  testing_calls::CellModelScope exact(vemba::CellModel::Exact);
  std::vector<double> points;
  const int n = 4000;
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < n; ++i) points.push_back(axis == 0 ? 0.01 * i : axis == 1 ? 2 : 1);
  for (const char* name : {"vembarect", "vembarect_p"})
    for (double alpha : {0.0, 0.5}) {
      Inputs in(points, {100, 100}, {1, 1, 0.01, 4000}, {0}, {1, 1500, alpha});
      if (name[9] == '_') in.add(standalone::scalar(4));
      in.add(standalone::text("ignore"));
      const standalone::Call c =
          interrupted_call(name, in, false, std::chrono::milliseconds(10));
      EXPECT_EQ(c.error, "CTRL-C pressed!\n") << name << " " << alpha;
    }
}

}  // namespace

