// vembarect and vembarect_p called by name through the standalone host, as a user calls them.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "calls.h"
#include "harness.h"
#include "pistons.h"
#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;
using testing_calls::Inputs;
using testing_calls::interrupted_call;
using testing_calls::run_ok;
using testing_calls::same_bits;

// A 10 x 10 mm piston in front of three points, everything in bounds.
Inputs piston(double alpha = 0) {
  // Arrays are filled column by column, so the nine numbers are three x, three y and three z: the
  // points (0, 0, 20), (3, 1, 20) and (8, -2, 25). The longest path, from the corner (-5, 5) to
  // the last point, is about 29 mm; at 1500 m/s that is 19.4 us, or sample 968 at a step of 0.02
  // us, well inside the 1500 samples.
  return Inputs({0, 3, 8, 0, 1, -2, 20, 20, 25}, {10, 10}, {0.25, 0.25, 0.02, 1500}, {0},
                {1, 1500, alpha});
}

// Most cases spoil one thing in a good call, so the message shows which check refused it. The text
// is compared whole, not by a prefix, so a changed word or mark fails here.
TEST(Vembarect, BadCallsRaiseTheirMessageInTestOrder) {
  const auto base = [] { return piston(); };
  const struct {
    const char* name;
    int nlhs;
    // A function and not a ready list, so that the arguments are built when the case has its turn.
    std::function<Inputs()> make;
    const char* message;
  } cases[] = {
      {"vembarect", 1,
       [] {
         Inputs i = piston();
         i.args.pop_back();
         return i;
       },
       "vembarect requires 5 or 6 input arguments!"},
      // The input count is tested first, even when the output count is wrong too.
      {"vembarect", 3,
       [] {
         Inputs i = piston();
         i.args.pop_back();
         return i;
       },
       "vembarect requires 5 or 6 input arguments!"},
      {"vembarect", 3, base, "Too many output arguments for vembarect !"},
      {"vembarect", 1, [] { return piston().set(0, standalone::matrix(3, 2)); },
       "Argument 1 must be a (number of observation points) x 3 matrix!"},
      {"vembarect", 1, [] { return piston().set(0, standalone::matrix(3, 4)); },
       "Argument 1 must be a (number of observation points) x 3 matrix!"},
      {"vembarect", 1,
       [] {
         return piston().set(1, standalone::row({10, 10, 1}));
       },
       "Argument 2 must be a vector of length 2!"},
      {"vembarect", 1, [] { return piston().set(1, standalone::matrix(2, 2)); },
       "Argument 2 must be a vector of length 2!"},
      {"vembarect", 1,
       [] {
         return piston().set(2, standalone::row({1, 1, 1}));
       },
       "Argument 3 must be a vector of length 4!"},
      {"vembarect", 1,
       [] {
         // Two delays for three points: neither the single common delay nor one per point.
         return piston().set(3, standalone::row({0, 0}));
       },
       "Argument 4 must be a scalar or a vector with a length equal to the number of "
       "observation points!"},
      {"vembarect", 1,
       [] {
         return piston().set(4, standalone::row({1, 1500}));
       },
       "Argument 5 must be a vector of length 3!"},
      {"vembarect", 1, [] { return piston().add(standalone::scalar(1)); },
       "Argument 6 must be a string"},
      {"vembarect", 1, [] { return piston().add(standalone::text("Stop")); },
       "Unknown error level!"},
      {"vembarect", 1, [] { return piston().add(standalone::text("stop ")); },
       "Unknown error level!"},
      // Texts as long as or longer than the option buffer match nothing and write nothing past it.
      {"vembarect", 1, [] { return piston().add(standalone::text(std::string(55, 's'))); },
       "Unknown error level!"},
      {"vembarect", 1,
       [] { return piston().add(standalone::text("stop" + std::string(52, '\0'))); },
       "Unknown error level!"},
      {"vembarect", 1, [] { return piston().add(standalone::text(std::string(1000, 'w'))); },
       "Unknown error level!"},
      {"vembarect_p", 1, [] { return piston(); }, "vembarect_p requires 6 or 7 input arguments!"},
      {"vembarect_p", 3, [] { return piston().add(standalone::scalar(2)); },
       "Too many output arguments for vembarect_p !"},
      {"vembarect_p", 1,
       [] { return piston().set(1, standalone::scalar(3)).add(standalone::scalar(2)); },
       "Argument 2 must be a vector of length 2!"},
      {"vembarect_p", 1,
       [] {
         return piston().add(standalone::row({2, 2}));
       },
       "Argument 6 must be a scalar!"},
      {"vembarect_p", 1, [] { return piston().add(standalone::scalar(0.9)); },
       "Argument 6 must be larger or equal to 1 (min number of CPUs)!"},
      {"vembarect_p", 1, [] { return piston().add(standalone::scalar(std::nan(""))); },
       "Argument 6 must be larger or equal to 1 (min number of CPUs)!"},
      {"vembarect_p", 1, [] { return piston().add(standalone::scalar(HUGE_VAL)); },
       "Argument 6 must be larger or equal to 1 (min number of CPUs)!"},
      {"vembarect_p", 1,
       [] { return piston().add(standalone::scalar(2)).add(standalone::scalar(0)); },
       "Argument 7 must be a string"},
      {"vembarect_p", 1,
       [] { return piston().add(standalone::scalar(2)).add(standalone::text("WARN")); },
       "Unknown error level!"},
  };
  for (const auto& c : cases) {
    const Inputs in = c.make();
    const standalone::Call r = standalone::call(c.name, c.nlhs, in.list());
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
    // A refused call must not hand back a half-made result, so the output slots have to be null.
    for (const Array& a : r.out) EXPECT_EQ(a, nullptr);
  }
}

// The arrays keep an acceptable shape and change only class or storage, so a shape message here
// would mean that the checks had changed order.
TEST(Vembarect, NumbersComeOnlyFromFullDoubleMatrices) {
  // Another class, with the shape that would pass the shape test, is refused before it.
  const struct {
    // Counted from 0, while the messages count from 1; hence the + 1 where the expected text is
    // put together.
    std::size_t arg;
    std::vector<mwSize> dims;
  } where[] = {{0, {3, 3}}, {1, {1, 2}}, {2, {1, 4}}, {3, {1, 1}}, {4, {1, 3}}};
  const Class classes[] = {Class::Single, Class::Int32, Class::Uint8, Class::Logical,
                           Class::Char,   Class::Cell,  Class::Struct};
  for (const char* name : {"vembarect", "vembarect_p"}) {
    for (const auto& w : where) {
      for (Class k : classes) {
        Inputs in = piston().set(w.arg, standalone::of_class(k, w.dims));
        // The conversion to std::string makes this compare the text; == on two const char pointers
        // would compare addresses. The threaded function needs its CPU count here, or the input
        // count would be refused first.
        if (std::string(name) == "vembarect_p") in.add(standalone::scalar(2));
        const standalone::Call r = standalone::call(name, 1, in.list());
        EXPECT_EQ(r.error, "Argument " + std::to_string(w.arg + 1) + " must be a double matrix!");
      }
      // Being double is not enough: sparse storage holds only the nonzero elements, so it cannot
      // be read as a full column-major array.
      Inputs in = piston().set(w.arg, standalone::sparse(w.dims[0], w.dims[1]));
      if (std::string(name) == "vembarect_p") in.add(standalone::scalar(2));
      EXPECT_EQ(standalone::call(name, 1, in.list()).error,
                "Argument " + std::to_string(w.arg + 1) + " must be a double matrix!");
    }
  }
  Inputs cpus = piston().add(standalone::of_class(Class::Int32, {1, 1}));
  EXPECT_EQ(standalone::call("vembarect_p", 1, cpus.list()).error,
            "Argument 6 must be a double matrix!");
}

// The imaginary parts are all 7, so reading them in any way would show as a difference. The
// comparison is bit for bit because the same real input has to take the same path.
TEST(Vembarect, OnlyTheRealPartOfAComplexArgumentIsRead) {
  const Inputs real = piston();
  Inputs cplx = piston();
  cplx.set(0, standalone::complex_matrix(3, 3, {0, 3, 8, 0, 1, -2, 20, 20, 25},
                                         std::vector<double>(9, 7.0)));
  EXPECT_TRUE(same_bits(run_ok("vembarect", real), run_ok("vembarect", cplx)));
}

// The cell centres are found by stepping dx and dy across the piston, so a step that is zero,
// negative or not finite has to be stopped before the loops start.
TEST(Vembarect, SamplingThatCannotEndTheCellLoopsIsRefused) {
  const double bad[] = {0, -0.1, std::nan(""), INFINITY};
  for (double d : bad) {
    for (int which : {0, 1}) {
      std::vector<double> s = {0.25, 0.25, 0.02, 100};
      // Spoils dx and dy in turn while the other stays at 0.25, so a check of only one of them
      // would be caught.
      s[which] = d;
      Inputs in = piston().set(2, standalone::matrix(1, 4, s));
      EXPECT_EQ(standalone::call("vembarect", 1, in.list()).error,
                "Argument 3 must hold positive finite cell sizes dx and dy!");
      // The same bad arguments gain a CPU count and go to the threaded function, which must refuse
      // them with the same text.
      in.add(standalone::scalar(4));
      EXPECT_EQ(standalone::call("vembarect_p", 1, in.list()).error,
                "Argument 3 must hold positive finite cell sizes dx and dy!");
    }
  }
  // With an infinite side the first centre, -a / 2 + dx / 2, is already minus infinity, and adding
  // dx never moves it.
  Inputs inf = piston().set(1, standalone::row({INFINITY, 10}));
  EXPECT_EQ(standalone::call("vembarect", 1, inf.list()).error,
            "Argument 2 must hold finite piston sides!");
  // A step below the spacing of doubles near the piston edge would never advance the centre.
  Inputs stall = piston().set(1, standalone::row({10, 1e300}));
  EXPECT_EQ(standalone::call("vembarect", 1, stall.list()).error,
            "Argument 3 holds cell sizes dx and dy too small for the piston sides!");
  // Sides and steps near the largest double, in few cells, are fine.
  const double big = std::numeric_limits<double>::max();
  // The huge side holds a single row, centred at -big / 2 + big / 2 = 0, and the other side has 20
  // cells. The samples fall near 2000 of 4000, so a failure could not come from the bounds. This
  // keeps the step check from refusing large values as such.
  Inputs coarse({0, 0, 30}, {10, big}, {0.5, big, 0.01, 4000}, {0}, {1, 1500, 0});
  EXPECT_FALSE(run_ok("vembarect", coarse).empty());
}

// A piston of one cell (a = b = dx = dy = 1) at the origin, seen from (0, 0, 5) with cp = 1000
// m/s and dt = 1 us: its sample is 5 - delay.
Inputs one_cell(double nt, double delay) {
  return Inputs({0, 0, 5}, {1, 1}, {1, 1, 1, nt}, {delay}, {1, 1000, 0});
}

// Valid samples run from 0 to nt - 1, and the offset is the distance to the nearest of them.
// Sample 5 with nt = 5 gives 5 - 4 = 1, with nt = 3 it gives 5 - 2 = 3, and a delay of 6 gives
// sample -1, so -1.
TEST(Vembarect, OutOfBoundsReportsTheOffsetAndActsOnTheLevel) {
  const struct {
    double nt, delay;
    const char* line;
  } cases[] = {
      {5, 0, "SIR out of bounds (offset = 1 samples)\n"},    // it = nt
      {3, 0, "SIR out of bounds (offset = 3 samples)\n"},    // it > nt
      {10, 6, "SIR out of bounds (offset = -1 samples)\n"},  // it < 0
  };
  for (const auto& c : cases) {
    for (const char* name : {"vembarect", "vembarect_p"}) {
      const bool threaded = std::string(name) == "vembarect_p";
      // Builds a new argument list for each level. The CPU count has to go in before the level,
      // because the level is argument 6 of vembarect and argument 7 of vembarect_p. A null level
      // leaves the argument out, which must act like "stop".
      const auto with = [&](const char* level) {
        Inputs in = one_cell(c.nt, c.delay);
        if (threaded) in.add(standalone::scalar(3));
        if (level) in.add(standalone::text(level));
        return standalone::call(name, 2, in.list());
      };
      const standalone::Call stop = with(nullptr);
      EXPECT_TRUE(stop.failed);
      // Under "stop" the report goes to the console and the error text stays empty, so callers can
      // tell this end from a refused argument only by the console line.
      EXPECT_EQ(stop.error, "");
      EXPECT_EQ(stop.console, c.line);
      EXPECT_EQ(with("stop").console, c.line);

      const standalone::Call warn = with("warn");
      ASSERT_FALSE(warn.failed) << warn.error;
      EXPECT_EQ(warn.console, c.line);
      // The second output tells how the call went: -2 when a cell was reported under "warn", -3
      // when it was passed over in silence under "ignore".
      EXPECT_EQ(standalone::values(warn.out[1].get()), std::vector<double>{-2});

      const standalone::Call ignore = with("ignore");
      ASSERT_FALSE(ignore.failed);
      EXPECT_EQ(ignore.console, "");
      EXPECT_EQ(standalone::values(ignore.out[1].get()), std::vector<double>{-3});
      // The only cell was out of bounds, so the column keeps its full length of nt and holds
      // nothing but zeros.
      EXPECT_EQ(standalone::values(ignore.out[0].get()), std::vector<double>(c.nt, 0.0));
    }
  }
}

// The outer cells are sqrt(3 * 3 + 5 * 5) = 5.83 mm away and land at sample 6, one past the last
// of six, which gives offset 1 twice. "warn" must go on to the next cell after a report, since the
// good cell lies between the two bad ones.
TEST(Vembarect, WarnPrintsEveryOutOfBoundsCellAndKeepsTheOthers) {
  // Three 3 x 3 mm cells at x = -3, 0, 3: the centre one lands at sample 5, the outer ones at 6.
  Inputs in({0, 0, 5}, {9, 3}, {3, 3, 1, 6}, {0}, {1, 1000, 0});
  in.add(standalone::text("warn"));
  const standalone::Call c = standalone::call("vembarect", 2, in.list());
  ASSERT_FALSE(c.failed);
  EXPECT_EQ(c.console,
            "SIR out of bounds (offset = 1 samples)\nSIR out of bounds (offset = 1 samples)\n");
  const std::vector<double> h = standalone::values(c.out[0].get());
  // The centre cell alone adds its area of 9 over 2 pi times its distance of 5, scaled by 1000. A
  // share from an outer cell would change the value.
  EXPECT_DOUBLE_EQ(h[5], 9.0 / (2 * M_PI * 5) * 1000);
  // Two cells were out of bounds, yet the code is still -2: it is a status and not a sum.
  EXPECT_EQ(standalone::values(c.out[1].get()), std::vector<double>{-2});
}

TEST(Vembarect, SecondOutputIsZeroWhenEverythingFits) {
  const standalone::Call c = standalone::call("vembarect", 2, piston().list());
  ASSERT_FALSE(c.failed);
  EXPECT_EQ(standalone::values(c.out[1].get()), std::vector<double>{0});
  EXPECT_EQ(c.console, "");
}

// Two edge cases that should do no harm: a result with no columns, and times that no sample index
// can stand for.
TEST(Vembarect, NoPointsGiveAnEmptyMatrixAndNonFiniteTimesAreOutOfBounds) {
  // Without points nothing is made per point, whatever nt is (with attenuation no spectrum).
  for (double nt : {100.0, 2147483647.0}) {
    Inputs none({}, {10, 10}, {0.25, 0.25, 0.02, nt}, {0}, {1, 1500, nt == 100 ? 0 : 0.5});
    const standalone::Call c = standalone::call("vembarect", 1, none.list());
    ASSERT_FALSE(c.failed);
    // The row count is kept even without columns, so the result is nt x 0 and not 0 x 0.
    EXPECT_EQ(mxGetM(c.out[0].get()), static_cast<std::size_t>(nt));
    EXPECT_EQ(mxGetN(c.out[0].get()), 0u);
  }
  // cp = 0, dt = 0 and NaN coordinates put every cell out of bounds, never into the column.
  const std::function<Inputs()> non_finite[] = {
      [] {
        return one_cell(10, 0).set(4, standalone::row({1, 0, 0}));
      },
      [] {
        return one_cell(10, 0).set(2, standalone::row({1, 1, 0, 10}));
      },
      [] {
        return one_cell(10, 0).set(0, standalone::row({std::nan(""), 0, 5}));
      },
  };
  for (const auto& make : non_finite) {
    Inputs in = make();
    in.add(standalone::text("warn"));
    const standalone::Call r = standalone::call("vembarect", 2, in.list());
    ASSERT_FALSE(r.failed);
    // Only the start of the line is compared, because a time that is not finite has no meaningful
    // offset to expect.
    EXPECT_NE(r.console.find("SIR out of bounds (offset = "), std::string::npos);
    EXPECT_EQ(standalone::values(r.out[0].get()), std::vector<double>(10, 0.0));
  }
}

// The centres along x of the first row of a rectangle.
std::vector<double> row_centres(double a, double dx) {
  std::vector<double> xs;
  // The surface is a square, so a and dx serve both axes, and the first row is the one with y = -a
  // / 2 + dx / 2. Exact equality works because that value is the starting point, before any step
  // has been added to it.
  for (const auto& c : vemba::Surface(vemba::rect_surface(a, a, dx, dx)).centres())
    if (c.second == -a / 2 + dx / 2) xs.push_back(c.first);
  return xs;
}

TEST(RectCells, CentresStartHalfACellInAndStopAtTheEdge) {
  // Stepping starts at -a / 2 + dx / 2 and goes on while the centre is not beyond a / 2. For a =
  // 10 and dx = 3 that gives -3.5, -0.5 and 2.5, and the next one, 5.5, lies past 5. For a = 1 and
  // dx = 2 the first centre is 0.5, exactly on the edge, and still counts.
  const struct {
    double a, dx;
    std::vector<double> centres;
  } cases[] = {
      {10, 3, {-3.5, -0.5, 2.5}},  // the uncovered 1 mm at +x adds nothing
      {0.9, 2, {}},                // a < dx / 2: no cell at all
      {1, 2, {0.5}},               // dx / 2 <= a < 3 dx / 2: one cell at -a/2 + dx/2
      {2, 2, {0}},
      {2.5, 2, {-0.25}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(row_centres(c.a, c.dx), c.centres) << "a = " << c.a << ", dx = " << c.dx;
  const std::vector<double> ten = row_centres(10, 1);
  ASSERT_EQ(ten.size(), 10u);
  EXPECT_EQ(ten.front(), -4.5);
  EXPECT_EQ(ten.back(), 4.5);
  EXPECT_EQ(vemba::Surface(vemba::rect_surface(10, 10, 1, 1)).centres().size(), 100u);
  // With dx = 0.1 repeated addition can end a rounding error above a / 2 and drop that centre:
  // a = 0.45 has 5 centres on paper (the last at exactly 0.225) and 4 in doubles.
  EXPECT_EQ(row_centres(0.45, 0.1).size(), 4u);

  // Filled with ones so that the zeros expected below prove that the kernel clears the column
  // itself, even when the piston has no cell and nothing is added.
  std::vector<double> h(10, 1.0);
  EXPECT_EQ(vemba::rect_kernel(0, 0, 5, 0.9, 0.9, 2, 2, 0.01, 10, 0, 1, 1500, 0, h.data(), -1), 0);
  EXPECT_EQ(h, std::vector<double>(10, 0.0));
}

// Equality to the last bit holds only if the cells of a point are summed in the same order
// whichever thread has the point, so splitting the sum of one point over threads would fail here.
TEST(VembarectP, EqualsTheSerialResultBitForBit) {
  for (double alpha : {0.0, 0.7}) {
    // The counts include no points, fewer points than CPUs, and 37, which does not divide evenly
    // among 2, 3 or 8.
    for (int no : {0, 1, 2, 10, 37}) {
      std::vector<double> pts;
      std::vector<double> delays;
      for (int i = 0; i < no; ++i) delays.push_back(0.1 * (i % 3));
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < no; ++i) pts.push_back(c == 2 ? 15 + 0.1 * i : 0.5 * i - 4 * c);
      const auto make = [&] {
        // Up to one point a single delay is passed, which is accepted for any number of points; an
        // empty delay list would not match that rule.
        return Inputs(pts, {6, 4}, {0.4, 0.3, 0.02, 2000},
                      no > 1 ? delays : std::vector<double>{0.2}, {1, 1500, alpha});
      };
      const std::vector<double> serial = run_ok("vembarect", make());
      // Fractions such as 2.7 and counts above the number of points are valid and must not change
      // the result.
      for (double cpus : {1.0, 2.0, 3.0, 2.7, 8.0, 100.0}) {
        Inputs in = make();
        in.add(standalone::scalar(cpus));
        EXPECT_TRUE(same_bits(serial, run_ok("vembarect_p", in)))
            << no << " points, " << cpus << " cpus, alpha " << alpha;
      }
    }
  }
}

// All four points lie 5 mm away with only three samples, so whichever slice runs meets an
// out-of-bounds cell at offset 5 - 2 = 3.
TEST(VembarectP, StopEndsTheCallAfterTheJoinsAndTheNextCallStartsClean) {
  Inputs bad = one_cell(3, 0);
  bad.args[0] = standalone::matrix(4, 3, {0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5});
  bad.add(standalone::scalar(4));
  const standalone::Call c = standalone::call("vembarect_p", 2, bad.list());
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.error, "");
  // Searches for the line and does not compare the whole console, because more than one thread may
  // have reported before the call stopped.
  EXPECT_NE(c.console.find("SIR out of bounds (offset = 3 samples)\n"), std::string::npos);
  Inputs good = piston();
  good.add(standalone::scalar(4));
  // A stop state left over from the failed call would end this one early or spoil its status, so
  // it has to succeed with 0.
  const standalone::Call next = standalone::call("vembarect_p", 2, good.list());
  ASSERT_FALSE(next.failed);
  EXPECT_EQ(standalone::values(next.out[1].get()), std::vector<double>{0});
}

TEST(VembarectP, AFailedThreadStartJoinsTheStartedThreadsAndRaises) {
  // Static so that the lambda below can use it without a capture. It is set to 0 separately
  // because a static keeps its value if the test is repeated in one process.
  static std::atomic<int> starts;
  starts = 0;
  vemba::thread_create = [](pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p) {
    // The first start is real and the second fails with EAGAIN, so one thread is already running
    // when the error appears and has to be joined before the call returns.
    return ++starts == 2 ? EAGAIN : pthread_create(t, a, f, p);
  };
  Inputs in = piston();
  in.add(standalone::scalar(3));  // slice 0 runs on the calling thread, slices 1 and 2 on threads
  const standalone::Call c = standalone::call("vembarect_p", 1, in.list());
  // Put back before the checks, so that the good call below and the later tests start real
  // threads.
  vemba::thread_create = pthread_create;
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.error, "Error when creating a new thread!\n");
  EXPECT_FALSE(run_ok("vembarect_p", in).empty());
}

// Far more cells than can be done before the interrupt: 4e4 cells per row, 4e4 rows, per point,
// all of them in bounds.
Inputs endless(int points, double alpha = 0) {
  std::vector<double> pts;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < points; ++i) pts.push_back(c == 2 ? 30 : i);
  // Being in bounds matters: under the default level an out-of-bounds cell would end the call
  // before the interrupt. For four points the longest path is about 44 mm, or sample 2950 at 1500
  // m/s and a step of 0.01 us, below the 4000 samples.
  return Inputs(pts, {40, 40}, {0.001, 0.001, 0.01, alpha == 0 ? 4000.0 : 65536.0}, {0},
                {1, 1500, alpha});
}

// Does nothing, but has an address of its own, so a test can tell whether this handler is back in
// place after a call.
void ignore_signal(int) {}

TEST(Interrupt, HostRequestEndsALongCallAndTheNextCallRuns) {
  // With attenuation every cell costs a transform of nt samples; the flag is read after each.
  const struct {
    std::string name;
    double alpha;
  } runs[] = {{"vembarect", 0}, {"vembarect_p", 0}, {"vembarect", 0.5}, {"vembarect_p", 0.5}};
  for (const auto& run : runs) {
    const std::string& name = run.name;
    Inputs in = endless(4, run.alpha);
    if (name == "vembarect_p") in.add(standalone::scalar(4));
    const standalone::Call c = interrupted_call(name, in, false);
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(c.error, "CTRL-C pressed!\n");
    EXPECT_FALSE(standalone::interrupt_pending()) << "the plug-in clears the flag it acted on";
    if (name == "vembarect_p") {
      // Four points on four CPUs make slices of one point, and the messages count points from 1,
      // so "1 -> 1" to "4 -> 4" must all appear: the request has to reach every slice.
      for (int k = 1; k <= 4; ++k)
        EXPECT_NE(c.console.find("Thread for observation points " + std::to_string(k) + " -> " +
                                 std::to_string(k) + " bailing out!\n"),
                  std::string::npos);
    }
    Inputs next = piston();
    if (name == "vembarect_p") next.add(standalone::scalar(4));
    EXPECT_FALSE(run_ok(name, next).empty());
  }
}

TEST(Interrupt, SignalsReachTheGuardWhichRestoresThePreviousHandlers) {
  const auto before = std::signal(SIGINT, ignore_signal);
  for (const char* name : {"vembarect", "vembarect_p"}) {
    Inputs in = endless(2);
    if (std::string(name) == "vembarect_p") in.add(standalone::scalar(2));
    const standalone::Call c = interrupted_call(name, in, true);
    EXPECT_EQ(c.error, "CTRL-C pressed!\n");
    // std::signal returns the handler it replaces, so installing the same one again reads the
    // current handler and leaves it set for the next turn.
    EXPECT_EQ(std::signal(SIGINT, ignore_signal), ignore_signal) << name;
  }
  // Error exits restore the handlers too.
  Inputs bad = one_cell(3, 0);
  // The cell is out of bounds under the default level, so the call leaves by its error path, not
  // by an interrupt.
  EXPECT_TRUE(standalone::call("vembarect", 1, bad.list()).failed);
  EXPECT_EQ(std::signal(SIGTERM, SIG_DFL), SIG_DFL);
  EXPECT_EQ(std::signal(SIGINT, before), ignore_signal);
}

// A SIGTERM or SIGABRT during a call (sent from another thread after 150 ms).
standalone::Call signalled_call(const std::string& name, const Inputs& in, int signal) {
  // Shared by reference with the sender, which looks at it after its wait and does not raise the
  // signal if the call is already over.
  std::atomic<bool> done{false};
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Handlers belong to the whole process, but raise delivers to the thread that calls it, so the
    // handler runs on the sender while the call is still computing.
    if (!done) std::raise(signal);
  });
  standalone::Call c = standalone::call(name, 1, in.list());
  done = true;
  // The join has to come before the return: the sender refers to the local flag, and destroying a
  // thread that can still be joined ends the program.
  sender.join();
  return c;
}

// Atomic because the signal may be handled on another thread than the one that checks the value.
std::atomic<int> noted{0};
void note_signal(int signal) { noted.store(signal); }

TEST(Interrupt, ATerminationSignalEndsTheCallAndIsPassedOnToThePreviousHandler) {
  // The previous handler sees the signal once the call has stopped; with one that returns, the
  // call ends as interrupted and the process goes on.
  for (int signal : {SIGTERM, SIGABRT}) {
    for (const char* name : {"vembarect", "vembarect_p"}) {
      Inputs in = endless(2);
      if (std::string(name) == "vembarect_p") in.add(standalone::scalar(2));
      const auto before = std::signal(signal, note_signal);
      // Cleared on each turn, or the number left by the previous function would satisfy the check
      // even if the signal had not been passed on.
      noted.store(0);
      const standalone::Call c = signalled_call(name, in, signal);
      EXPECT_EQ(noted.load(), signal) << name;
      EXPECT_EQ(c.error, "CTRL-C pressed!\n") << name;
      // Puts back the handler from before the test and, through the value returned, checks that
      // the call had restored note_signal.
      EXPECT_EQ(std::signal(signal, before), note_signal) << name;
    }
  }
}

TEST(InterruptDeathTest, ATerminationSignalEndsTheProcessAsWithoutTheCall) {
  // With the default handler in place, the process ends by the signal, as it would have.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* name : {"vembarect", "vembarect_p"}) {
    // The child leaves through exit(0) if the signal does not kill it, and KilledBySignal does not
    // accept a normal exit, so swallowing the signal fails the test.
    EXPECT_EXIT(
        {
          std::signal(SIGTERM, SIG_DFL);
          Inputs in = endless(2);
          if (std::string(name) == "vembarect_p") in.add(standalone::scalar(2));
          signalled_call(name, in, SIGTERM);
          std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "")
        << name;
  }
}

TEST(Memory, AResultLargerThanTheMachineIsRefusedWithItsSizeBeforeItIsMade) {
  // 1000 columns of 2^31 - 1 samples: 16000 GB, more than any machine here.
  std::vector<double> pts;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 1000; ++i) pts.push_back(c == 2 ? 20 : 0);
  // 1000 columns times 2147483647 samples times 8 bytes is about 1.718e13 bytes, which divided by
  // 2^30 prints as 16000.0.
  const double nt = 2147483647;
  const struct {
    std::string name;
    Inputs in;
  } calls[] = {
      {"vembarect", Inputs(pts, {2, 2}, {0.5, 0.5, 0.01, nt}, {0}, {1, 1500, 0})},
      {"vembarect_p", Inputs(pts, {2, 2}, {0.5, 0.5, 0.01, nt}, {0}, {1, 1500, 0.5})
                          .add(standalone::scalar(4))},
  };
  for (const auto& c : calls) {
    const standalone::Call r = standalone::call(c.name, 1, c.in.list());
    // rfind with position 0 tests whether the text starts this way. The memory size that follows
    // differs between machines, so only the words around it are compared.
    EXPECT_EQ(r.error.rfind("The result would need 16000.0 GB, more than the ", 0), 0u)
        << c.name << ": " << r.error;
    EXPECT_NE(r.error.find(" GB of this machine's memory!"), std::string::npos) << r.error;
  }
}

TEST(Attenuation, HostFftwThreadSettingIsLeftAsItWas) {
  // FFTW needs this call before its other thread functions and returns 0 if it fails.
  ASSERT_NE(fftw_init_threads(), 0);
  // Stands for a host that has chosen its own number of planner threads. The setting is global to
  // the process, so a call that changed it and did not put it back would affect the host's later
  // plans.
  fftw_plan_with_nthreads(3);
  Inputs in = piston(0.5);
  in.add(standalone::scalar(4));
  const std::vector<double> threaded = run_ok("vembarect_p", in);
  EXPECT_EQ(fftw_planner_nthreads(), 3);
  // The serial run is planned with one thread after the threaded one ran with the setting at 3, so
  // equal bits also show that the host's setting has no influence on the result.
  fftw_plan_with_nthreads(1);
  EXPECT_TRUE(same_bits(threaded, run_ok("vembarect", piston(0.5))));
}

}  // namespace
