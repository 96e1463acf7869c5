// The common cell loop against the flat pistons' model written out cell by cell, for every family:
// the scalar and the vector paths must both give the model's bits and report the model's cells,
// on random cases and on cases full of exact ties.
#include "cells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "array.h"
#include "calls.h"
#include "frame.h"
#include "host.h"
#include "pistons.h"
#include "standalone.h"

namespace {

using namespace vemba;
using testing_calls::same_bits;

enum class Family { Rect, Circ, Line, RectF, CircF };
const Family ALL[] = {Family::Rect, Family::Circ, Family::Line, Family::RectF, Family::CircF};

const char* name(Family f) {
  switch (f) {
    case Family::Rect:
      return "rect";
    case Family::Circ:
      return "circ";
    case Family::Line:
      return "line";
    case Family::RectF:
      return "rect_f";
    case Family::CircF:
      return "circ_f";
  }
  return "?";
}

struct Case {
  Family family;
  double a, b;  // sides (rect), a = R (disc), a = length (line)
  double dx, dy, dt;
  std::int32_t nt;
  double v, cp;
  std::int32_t focus;
  double F;
  double x, y, z, delay;
};

// The focusing delay of a cell, written out per method.
double focus_tau(std::int32_t m, double F, double xs, double ys, double A, double B, double D,
                 double cp) {
  switch (m) {
    case 2:
      return (std::sqrt(A * A + F * F) - std::sqrt(xs * xs + F * F)) * 1000 / cp;
    case 3:
      return (std::sqrt(B * B + F * F) - std::sqrt(ys * ys + F * F)) * 1000 / cp;
    case 4:
      return (std::sqrt(D * D + F * F) - std::sqrt(xs * xs + ys * ys + F * F)) * 1000 / cp;
    case 5:
      return (std::sqrt(D * D + F * F) -
              (std::sqrt(xs * xs + F * F) + std::sqrt(ys * ys + F * F))) *
             1000 / cp;
    default:
      return 0;
  }
}

struct Model {
  std::vector<double> h;
  std::string console;  // the warn-level reports, in cell order
  int ties = 0;         // cells whose divided time is exactly half-way between two samples
};

// Every cell of the family in order, as the help texts state the model.
Model model(const Case& c) {
  Model m;
  m.h.assign(static_cast<std::size_t>(c.nt), 0.0);
  const double pi = 4 * std::atan(1.0);
  const auto cell = [&](double xs, double ys, bool focused) {
    double r, u;
    if (focused) {
      r = std::sqrt((c.x - xs) * (c.x - xs) + c.z * c.z + (c.y - ys) * (c.y - ys));
      const bool disc = c.family == Family::CircF;
      const double A = c.a, B = disc ? c.a : c.b;
      const double D = disc ? c.a : std::sqrt(c.a * c.a + c.b * c.b);
      u = r * 1000 / c.cp - c.delay + focus_tau(c.focus, c.F, xs, ys, A, B, D, c.cp);
    } else {
      r = std::sqrt((c.x - xs) * (c.x - xs) + (c.y - ys) * (c.y - ys) + c.z * c.z);
      u = r * 1000 / c.cp - c.delay;
    }
    const double q = u / c.dt;
    if (q - std::floor(q) == 0.5) ++m.ties;
    const double t = std::nearbyint(q);
    const double amp = (c.dx * c.dy * c.v) / (2 * pi * r) / c.dt * 1000;
    if (t >= 0 && t < c.nt) {
      m.h[static_cast<std::size_t>(t)] += amp;
    } else {
      const long long it = static_cast<long long>(t);
      m.console += "SIR out of bounds (offset = " + std::to_string(it < 0 ? it : it - c.nt + 1) +
                   " samples)\n";
    }
  };
  switch (c.family) {
    case Family::Rect:
      for (double ys = -c.b / 2 + c.dy / 2; ys <= c.b / 2; ys += c.dy)
        for (double xs = -c.a / 2 + c.dx / 2; xs <= c.a / 2; xs += c.dx) cell(xs, ys, false);
      break;
    case Family::Line:
      for (double xs = -c.a / 2 + c.dx / 2; xs <= c.a / 2; xs += c.dx) cell(xs, 0, false);
      break;
    case Family::Circ:
    case Family::CircF:
      for (double ys = -c.a + c.dy / 2; ys <= c.a; ys += c.dy) {
        const double xl = std::sqrt(c.a * c.a - ys * ys);
        for (double xs = -xl + c.dx / 2; xs <= xl; xs += c.dx)
          cell(xs, ys, c.family == Family::CircF);
      }
      break;
    case Family::RectF:
      for (int j = 0;; ++j) {
        const double ys = (j * c.dy - c.b / 2) + c.dy / 2;
        if (!(ys <= c.b / 2)) break;
        for (int i = 0;; ++i) {
          const double xs = (i * c.dx - c.a / 2) + c.dx / 2;
          if (!(xs <= c.a / 2)) break;
          cell(xs, ys, true);
        }
      }
      break;
  }
  return m;
}

SurfaceSpec surface_of(const Case& c) {
  switch (c.family) {
    case Family::Rect:
      return rect_surface(c.a, c.b, c.dx, c.dy);
    case Family::Circ:
      return circ_surface(c.a, c.dx, c.dy);
    case Family::Line:
      return line_surface(c.a, c.dx);
    case Family::RectF:
      return rect_f_surface(c.a, c.b, c.dx, c.dy, c.focus, c.F, c.cp);
    case Family::CircF:
      return circ_f_surface(c.a, c.dx, c.dy, c.focus, c.F, c.cp);
  }
  return {};
}

struct Run {
  std::vector<double> h;
  std::string console;
  std::int32_t result;
};

Run run(const Case& c, Isa isa, std::size_t table_cells = Surface::TABLE_CELLS) {
  CellKernel k(std::make_shared<const Surface>(surface_of(c), table_cells),
               {c.dt, c.nt, c.v, c.cp, 0, c.dx * c.dy * c.v}, isa);
  Run r;
  r.h.assign(static_cast<std::size_t>(c.nt), 7.0);
  standalone::take_console();
  r.result = k(c.x, c.y, c.z, c.delay, r.h.data(), ERR_WARN);
  r.console = standalone::take_console();
  return r;
}

// Both paths, and the surface formed afresh instead of tabulated, against the model.
void expect_model(const Case& c, const std::string& label) {
  const Model m = model(c);
  for (Isa isa : {Isa::Scalar, best_isa()}) {
    for (std::size_t table : {Surface::TABLE_CELLS, std::size_t(0)}) {
      const Run r = run(c, isa, table);
      EXPECT_TRUE(same_bits(r.h, m.h))
          << label << (isa == Isa::Scalar ? " scalar" : " vector") << (table ? "" : " streamed");
      EXPECT_EQ(r.console, m.console) << label;
      EXPECT_EQ(r.result, m.console.empty() ? 0 : ERR_WARN) << label;
    }
  }
}

TEST(CellLoop, EveryFamilyGivesTheModelsBitsOnRandomCases) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1);
  for (Family f : ALL) {
    for (int trial = 0; trial < 25; ++trial) {
      Case c{};
      c.family = f;
      c.a = 1 + 9 * u(rng);
      c.b = 1 + 9 * u(rng);
      c.dx = 0.03 + 0.3 * u(rng);
      c.dy = 0.03 + 0.3 * u(rng);
      c.dt = 0.01 + 0.02 * u(rng);
      // Some trials put cells out of bounds, so the vector path's slow blocks are checked too.
      c.nt = trial % 3 == 0 ? 300 : 3000;
      c.v = 1;
      c.cp = 1480 + 60 * u(rng);
      c.focus = 1 + trial % 5;
      c.F = 5 + 40 * u(rng);
      c.x = 24 * u(rng) - 12;
      c.y = 24 * u(rng) - 12;
      c.z = 30 * u(rng);
      c.delay = trial % 5 == 4 ? -2 : 0.5;
      expect_model(c, std::string(name(f)) + " trial " + std::to_string(trial));
    }
  }
}

TEST(CellLoop, TiesOfTheDividedTimeRoundToEvenOnEveryPath) {
  // Lengths in eighths of a millimetre, cp = 1000 m/s and dt = 0.01 us make many cells' divided
  // times exact half-integers while the times formed with reciprocals lie just beside them.
  for (Family f : ALL) {
    int ties = 0;
    for (int px = 0; px < 8; ++px) {
      for (int pz = 1; pz <= 24; ++pz) {
        Case c{f, 4, 1, 1, 1, 0.01, 2000, 1, 1000, 1, 0, px / 8.0, 0, pz / 8.0 + 4, 0.1};
        if (f == Family::Circ || f == Family::CircF)
          c.a = 2.5;  // rows at 0 and +-2 have xl 2.5, 1.5
        if (f == Family::RectF || f == Family::CircF) {
          // y focusing at F = 0 delays every cell of the row y = 0 by the whole reference length
          // (b or R, in us at cp = 1000 m/s), an exact number.
          c.focus = 3;
          c.delay = 0;
        }
        ties += model(c).ties;
        expect_model(
            c, std::string(name(f)) + " x " + std::to_string(px) + " z " + std::to_string(pz));
      }
    }
    EXPECT_GT(ties, 5) << name(f) << ": the grid must hold ties";
  }
}

TEST(CellLoop, LongRowsAndManyRowsAreVisitedInChunksInOrder) {
  // A line of 10,000 segments and a disc of many short rows, tabulated and streamed.
  const Case line{Family::Line, 10, 0, 0.001, 0.01, 0.01, 4000, 1, 1500, 1, 0, 1, 2, 20, 0};
  expect_model(line, "long line");
  const Case disc{Family::CircF, 3, 0, 0.07, 0.011, 0.01, 4000, 1, 1500, 4, 25, 1, -2, 15, 0};
  expect_model(disc, "disc of short rows");
}

TEST(CellSurface, DiscRowsFollowTheOutline) {
  // R = 5, dx = dy = 1: rows at -4.5 .. 4.5; the row at 4.5 has half-width sqrt(4.75) and cells
  // at -1.68.., -0.68.., 0.32.., 1.32.. (symmetric only when 2 xl is a whole number of cells).
  const auto cells = Surface(circ_surface(5, 1, 1)).centres();
  std::vector<double> top;
  for (const auto& c : cells)
    if (c.second == 4.5) top.push_back(c.first);
  ASSERT_EQ(top.size(), 4u);
  EXPECT_DOUBLE_EQ(top[0], -std::sqrt(4.75) + 0.5);
  EXPECT_EQ(cells.front().second, -4.5);
  // No row when R < dy / 4 (the first row at -R + dy/2 lies beyond R); one cell at R = 0.4.
  EXPECT_TRUE(Surface(circ_surface(0.2, 1, 1)).centres().empty());
  EXPECT_EQ(Surface(circ_surface(0.4, 1, 1)).centres().size(), 1u);
  EXPECT_TRUE(Surface(line_surface(0.4, 1)).centres().empty());
  EXPECT_EQ(Surface(line_surface(10, 1)).centres().size(), 10u);
}

TEST(CellSurface, CountedCentresDropTheCentreThatAddedOnesKeep) {
  // a = 0.65, dx = 0.1: (6 * 0.1 - 0.325) + 0.05 lies a rounding error above a / 2, so the
  // counted row has six cells where repeated addition gives seven.
  const auto count_row = [](const SurfaceSpec& s) {
    std::size_t n = 0;
    const auto cells = Surface(s).centres();
    for (const auto& c : cells)
      if (c.second == cells.front().second) ++n;
    return n;
  };
  EXPECT_EQ(count_row(rect_f_surface(0.65, 1, 0.1, 1, FOCUS_OFF, 0, 1500)), 6u);
  EXPECT_EQ(count_row(rect_surface(0.65, 1, 0.1, 1)), 7u);
}

TEST(CellSurface, AnInterruptEndsAPointOfEmptyRows) {
  // 10^14 rows, none with a cell: the kernel must still look at the interrupt flag row by row.
  standalone::request_interrupt();
  CellKernel k(std::make_shared<const Surface>(rect_surface(0.1, 1e14, 1, 1)),
               {0.01, 10, 1, 1500, 0, 1});
  std::vector<double> h(10);
  EXPECT_EQ(k(0, 0, 10, 0, h.data(), ERR_STOP), 0);
  EXPECT_TRUE(interrupted());
  // What a call's frame does afterwards: the host's flag cleared, the running flag set again.
  host_interrupt_clear();
  { InterruptGuard next("SIGTERM handler failed\n"); }
  EXPECT_FALSE(interrupted());
  standalone::take_console();
}

}  // namespace
