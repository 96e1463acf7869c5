// The circular, line and focused piston plug-ins called by name through the standalone host: the
// message of every kind of bad call, in test order, and threaded twins equal to their serial
// plug-ins.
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
using testing_calls::run_ok;
using testing_calls::same_bits;

struct Plugin {
  std::string name;
  std::vector<double> geometry;  // a valid argument 2
  bool focused, threaded;
  std::string in_msg, out_msg;  // the count texts
  int cpu_pos() const { return focused ? 8 : 6; }
  int level_pos() const { return cpu_pos() + (threaded ? 1 : 0); }
};

const Plugin PLUGINS[] = {
    {"vembacirc",
     {5},
     false,
     false,
     "vembacirc requires 5 or 6 input arguments!",
     "Too many output arguments for vembacirc!"},
    {"vembacirc_p",
     {5},
     false,
     true,
     "vembacirc_p requires 6 or 7 input arguments!",
     "Too many output arguments for vembacirc_p!"},
    {"vembaline",
     {10},
     false,
     false,
     "vembaline requires 5 or 6 input arguments!",
     "Too many output arguments for vembaline!"},
    {"vembaline_p",
     {10},
     false,
     true,
     "vembaline_p requires 6 or 7 input arguments!",
     "Too many output arguments for vembaline_p!"},
    {"vembarect_f",
     {10, 8},
     true,
     false,
     "vembarect_f requires 7 or 8 input arguments!",
     "Too many output arguments for vembarect_f!"},
    // The threaded focused twins name their serial plug-in in these texts.
    {"vembarect_f_p",
     {10, 8},
     true,
     true,
     "vembarect_f_p requires 8 or 9 input arguments!",
     "Too many output arguments for vembarect_f!"},
    {"vembacirc_f",
     {5},
     true,
     false,
     "vembacirc_f requires 7 or 8 input arguments!",
     "Too many output arguments for vembacirc_f!"},
    {"vembacirc_f_p",
     {5},
     true,
     true,
     "vembacirc_f requires 8 or 9 input arguments!",
     "Too many output arguments for vembacirc_f!"},
};

// A valid call without the error level: three points in front of the piston, all in bounds.
Inputs good(const Plugin& p, double alpha = 0, const char* focus = "x") {
  Inputs in({0, 3, 8, 0, 1, -2, 20, 20, 25}, p.geometry, {0.25, 0.25, 0.02, 1500}, {0},
            {1, 1500, alpha});
  if (p.focused) in.add(standalone::text(focus)).add(standalone::scalar(20));
  if (p.threaded) in.add(standalone::scalar(2));
  return in;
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
  const auto with = [p](std::size_t k, std::function<Array()> a) {
    return [p, k, a] { return good(p).set(k, a()); };
  };
  std::vector<BadCall> c;
  c.push_back({1, [p] { return good(p).drop(); }, p.in_msg});
  c.push_back({3, [p] { return good(p).drop(); }, p.in_msg});  // the input count comes first
  c.push_back({1, [p] { return good(p).add(standalone::text("stop")).add(standalone::text("x")); },
               p.in_msg});
  c.push_back({3, [p] { return good(p); }, p.out_msg});
  c.push_back({1, with(0, [] { return standalone::matrix(3, 2); }),
               arg(1, "must be a (number of observation points) x 3 matrix!")});
  const bool line = p.name.rfind("vembaline", 0) == 0;
  const bool disc = p.geometry.size() == 1 && !line;
  const bool rect_f = p.geometry.size() == 2;
  c.push_back({1,
               with(1,
                    [] {
                      return standalone::row({1, 2, 3});
                    }),
               rect_f ? arg(2, "must be a 2 element vector!") : arg(2, "must be a scalar!")});
  c.push_back({1,
               with(1,
                    [] {
                      return standalone::of_class(Class::Int32, {1, 1});
                    }),
               arg(2, "must be a double matrix!")});
  if (disc) {
    c.push_back({1, with(1, [] { return standalone::scalar(INFINITY); }),
                 arg(2, "must hold a finite radius!")});
    c.push_back({1, with(1, [] { return standalone::scalar(1e200); }),
                 arg(2, "must hold a finite radius!")});  // R^2 overflows
    c.push_back({1, with(1, [] { return standalone::scalar(std::nan("")); }),
                 arg(2, "must hold a finite radius!")});
    c.push_back({1,
                 with(2,
                      [] {
                        return standalone::row({1e-15, 0.25, 0.02, 100});
                      }),
                 arg(3, "holds cell sizes dx and dy too small for the radius!")});
  } else if (line) {
    c.push_back({1, with(1, [] { return standalone::scalar(-INFINITY); }),
                 arg(2, "must hold a finite length!")});
    c.push_back({1,
                 with(2,
                      [] {
                        return standalone::row({1e-15, 0.25, 0.02, 100});
                      }),
                 arg(3, "holds a cell size dx too small for the line length!")});
  } else {
    c.push_back({1,
                 with(1,
                      [] {
                        return standalone::row({10, NAN});
                      }),
                 arg(2, "must hold finite piston sides!")});
    c.push_back({1,
                 with(2,
                      [] {
                        return standalone::row({0.25, 1e-15, 0.02, 100});
                      }),
                 arg(3, "holds cell sizes dx and dy too small for the piston sides!")});
  }
  c.push_back({1,
               with(2,
                    [] {
                      return standalone::row({1, 1, 1});
                    }),
               arg(3, "must be a vector of length 4!")});
  const std::string sides = line ? arg(3, "must hold a positive finite cell size dx!")
                                 : arg(3, "must hold positive finite cell sizes dx and dy!");
  for (double d : {0.0, -0.1, double(NAN), double(INFINITY)}) {
    c.push_back({1, with(2, [d] { return standalone::row({d, 0.25, 0.02, 100}); }), sides});
    if (!line)
      c.push_back({1, with(2, [d] { return standalone::row({0.25, d, 0.02, 100}); }), sides});
  }
  c.push_back({1,
               with(3,
                    [] {
                      return standalone::row({0, 0});
                    }),
               arg(4,
                   "must be a scalar or a vector with a length equal to the number of "
                   "observation points!")});
  c.push_back({1,
               with(4,
                    [] {
                      return standalone::row({1, 1500});
                    }),
               arg(5, "must be a vector of length 3!")});
  if (p.focused) {
    c.push_back({1, with(5, [] { return standalone::scalar(1); }), arg(6, "must be a string")});
    for (const char* m : {"X", "x ", " x", "ud", "xy+", "", "offf"})
      c.push_back({1, with(5, [m] { return standalone::text(m); }), "Unknown focusing method!"});
    c.push_back({1, with(5, [] { return standalone::text(std::string(300, 'x')); }),
                 "Unknown focusing method!"});
    // The method is tested before the focal distance, and F before the CPUs.
    c.push_back({1,
                 [p] {
                   return good(p).set(5, standalone::text("z")).set(6, standalone::row({1, 2}));
                 },
                 "Unknown focusing method!"});
    c.push_back({1, with(6, [] { return standalone::row({1, 2}); }), arg(7, "must be a scalar!")});
  }
  if (p.threaded) {
    const std::size_t k = static_cast<std::size_t>(p.cpu_pos() - 1);
    c.push_back({1,
                 with(k,
                      [] {
                        return standalone::row({2, 2});
                      }),
                 arg(p.cpu_pos(), "must be a scalar!")});
    c.push_back({1, with(k, [] { return standalone::scalar(0.9); }),
                 arg(p.cpu_pos(), "must be larger or equal to 1 (min number of CPUs)!")});
  }
  c.push_back({1, [p] { return good(p).add(standalone::scalar(1)); },
               arg(p.level_pos(), "must be a string")});
  c.push_back({1, [p] { return good(p).add(standalone::text("Warn")); }, "Unknown error level!"});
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
    if (p.focused) {
      for (const char* m : {"off", "x", "y", "xy", "x+y"})
        EXPECT_FALSE(run_ok(p.name, good(p, 0, m)).empty());
    }
    for (const char* level : {"stop", "warn", "ignore"})
      EXPECT_FALSE(run_ok(p.name, good(p).add(standalone::text(level))).empty());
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
  const std::pair<const char*, const char*> twins[] = {{"vembacirc", "vembacirc_p"},
                                                       {"vembaline", "vembaline_p"},
                                                       {"vembarect_f", "vembarect_f_p"},
                                                       {"vembacirc_f", "vembacirc_f_p"}};
  for (const auto& [serial, threaded] : twins) {
    const Plugin* ps = nullptr;
    const Plugin* pt = nullptr;
    for (const Plugin& p : PLUGINS) {
      if (p.name == serial) ps = &p;
      if (p.name == threaded) pt = &p;
    }
    for (double alpha : {0.0, 0.7}) {
      for (int no : {0, 1, 5, 9}) {
        std::vector<double> pts;
        for (int c = 0; c < 3; ++c)
          for (int i = 0; i < no; ++i) pts.push_back(c == 2 ? 15 + 0.3 * i : 0.7 * i - 3 * c);
        const auto make = [&](const Plugin& p, double cpus) {
          // A coarse surface keeps the attenuated calls short.
          const double cell = alpha == 0 ? 0.2 : 1.0;
          Inputs in(pts, p.geometry, {cell, cell, 0.02, 1600}, {0.1}, {1, 1500, alpha});
          if (p.focused) in.add(standalone::text("xy")).add(standalone::scalar(18));
          if (p.threaded) in.add(standalone::scalar(cpus));
          return in;
        };
        const std::vector<double> h = run_ok(serial, make(*ps, 0));
        for (double cpus : {1.0, 2.0, 3.0, 16.0})
          EXPECT_TRUE(same_bits(h, run_ok(threaded, make(*pt, cpus))))
              << threaded << ", " << no << " points, " << cpus << " cpus, alpha " << alpha;
      }
    }
  }
}

TEST(Pistons, OutOfBoundsCellsAreReportedPerLevelInEveryPlugin) {
  for (const Plugin& p : PLUGINS) {
    // nt = 10: every cell of the piston 20 mm away lands beyond the column.
    Inputs in({0, 0, 20}, p.geometry, {1, 1, 0.02, 10}, {0}, {1, 1500, 0});
    if (p.focused) in.add(standalone::text("off")).add(standalone::scalar(20));
    if (p.threaded) in.add(standalone::scalar(3));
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
  // 1 um cells: over 10^9 cells a point, far more than any table holds, all in bounds.
  for (const Plugin& p : PLUGINS) {
    std::vector<double> geometry = p.geometry;
    for (double& g : geometry) g *= 4;
    Inputs in({0, 1, 2, 3, 0, 0, 0, 0, 40, 40, 40, 40}, geometry, {0.001, 0.001, 0.01, 8000}, {0},
              {1, 1500, 0});
    if (p.name.rfind("vembaline", 0) == 0) in.set(2, standalone::row({1e-8, 1, 0.01, 8000}));
    if (p.focused) in.add(standalone::text("x+y")).add(standalone::scalar(30));
    if (p.threaded) in.add(standalone::scalar(4));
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

}  // namespace
