// The common cell loop against the flat pistons' model written out cell by cell, for every family:
// the scalar and the vector paths must both give the model's bits and report the model's cells,
// on random cases and on cases full of exact ties.
#include "cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "array.h"
#include "atten.h"
#include "calls.h"
#include "frame.h"
#include "host.h"
#include "pistons.h"
#include "standalone.h"

namespace {

using namespace vemba;
using testing_calls::same_bits;

enum class Family { Rect, Circ, Line, RectF, CircF, SphereF, SphereD, CylF, CylD };
const Family FLAT[] = {Family::Rect, Family::Circ, Family::Line, Family::RectF, Family::CircF};
const Family ALL[] = {Family::Rect,    Family::Circ,    Family::Line, Family::RectF, Family::CircF,
                      Family::SphereF, Family::SphereD, Family::CylF, Family::CylD};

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
    case Family::SphereF:
      return "sphere_f";
    case Family::SphereD:
      return "sphere_d";
    case Family::CylF:
      return "cylind_f";
    case Family::CylD:
      return "cylind_d";
  }
  return "?";
}

struct Case {
  Family family;
  double a, b;  // sides (rect), a = R (disc), a = length (line), [R Rcurv] (cap), [a b] (cylinder)
  double dx, dy, dt;
  std::int32_t nt;
  double v, cp;
  std::int32_t focus;
  double F;
  double x, y, z, delay;
  double R = 0;      // the cylinder's radius
  double alpha = 0;  // attenuation: each cell adds att_accumulate's pulse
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
  std::string console;      // the warn-level reports, in cell order
  int ties = 0;             // cells whose divided time is exactly half-way between two samples
  double first = INFINITY;  // the earliest divided time of a cell
};

// Every cell of the family in order, as the help texts state the model.
Model model(const Case& c) {
  Model m;
  m.h.assign(static_cast<std::size_t>(c.nt), 0.0);
  const double pi = 4 * std::atan(1.0);
  // A cell at distance r whose time, before the division by dt, is u, with amplitude amp.
  const auto add = [&](double r, double u, double amp) {
    const double q = u / c.dt;
    if (q - std::floor(q) == 0.5) ++m.ties;
    m.first = std::min(m.first, q);
    const double t = std::nearbyint(q);
    if (t >= 0 && t < c.nt) {
      if (c.alpha == 0)
        m.h[static_cast<std::size_t>(t)] += amp;
      else
        att_accumulate(c.alpha, r, static_cast<std::int32_t>(t), c.dt, c.cp, m.h.data(), c.nt, amp);
    } else {
      const long long it = static_cast<long long>(t);
      m.console += "SIR out of bounds (offset = " + std::to_string(it < 0 ? it : it - c.nt + 1) +
                   " samples)\n";
    }
  };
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
    add(r, u, (c.dx * c.dy * c.v) / (2 * pi * r) / c.dt * 1000);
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
    case Family::SphereF:
    case Family::SphereD: {
      const bool up = c.family == Family::SphereF;
      const double R = c.a, Rc = c.b;
      const double zrim = Rc - std::sqrt(Rc * Rc - R * R);
      const auto zf = [&](double x, double y) {
        const double sag = Rc - std::sqrt(Rc * Rc - x * x - y * y);
        return up ? sag : -sag;
      };
      for (double y = -R + c.dy / 2; y <= R; y += c.dy) {
        const double xlim = std::sqrt(R * R - y * y);
        for (double x = -xlim + c.dx / 2; x <= xlim; x += c.dx) {
          const double z00 = zf(x, y), z10 = zf(x + c.dx, y), z01 = zf(x, y + c.dy),
                       z11 = zf(x + c.dx, y + c.dy);
          const double r =
              std::sqrt((c.x - x) * (c.x - x) + (c.y - y) * (c.y - y) + (c.z - z00) * (c.z - z00));
          const double ey1 = std::sqrt((z11 - z10) * (z11 - z10) + c.dy * c.dy);
          const double ex1 = std::sqrt((z11 - z01) * (z11 - z01) + c.dx * c.dx);
          const double ey0 = std::sqrt((z01 - z00) * (z01 - z00) + c.dy * c.dy);
          const double ex0 = std::sqrt((z10 - z00) * (z10 - z00) + c.dx * c.dx);
          double A = 0.5 * ey1 * ex1 + 0.5 * ey0 * ex0;
          if (up) {
            const double cs =
                -((c.x - x) * x + (c.y - y) * y + (z00 - Rc) * (c.z - z00)) / (Rc * r);
            if (c.z <= zrim) {
              if (cs < 0 || std::sqrt(c.x * c.x + c.y * c.y) > std::sqrt((2 * Rc - c.z) * c.z))
                A = 0;
            } else if (cs < 0) {
              A = 0;
            }
          } else {
            const double cs = ((c.x - x) * x + (c.y - y) * y + (z00 + Rc) * (c.z - z00)) / (Rc * r);
            if (cs < 0) A = 0;
          }
          add(r, r * 1000 / c.cp - c.delay, A * c.v / (2 * pi * r) / c.dt * 1000);
        }
      }
      break;
    }
    case Family::CylF:
    case Family::CylD: {
      const bool up = c.family == Family::CylF;
      const double R = c.R;
      const double zedge = R - std::sqrt(R * R - (c.b / 2) * (c.b / 2));
      const double phimax = std::atan((c.b / 2) / (R - zedge));
      const double dphi = std::asin(c.dy / R);
      for (double phi = -phimax + dphi / 2; phi <= phimax; phi += dphi) {
        const double y = R * std::sin(phi);
        for (double x = -c.a / 2 + c.dx / 2; x <= c.a / 2; x += c.dx) {
          const double z = up ? R - std::sqrt(R * R - y * y) : -(R - std::sqrt(R * R - y * y));
          const double r =
              std::sqrt((c.y - y) * (c.y - y) + (c.x - x) * (c.x - x) + (c.z - z) * (c.z - z));
          double w = 1;
          if (up) {
            const double cs = -((c.x - x) * x + (c.y - y) * y + (z - R) * (c.z - z)) / (r * R);
            if (c.z <= zedge) {
              if (cs < 0 || std::sqrt(c.x * c.x + c.y * c.y) > std::sqrt((2 * R - c.z) * c.z))
                w = 0;
            } else if (cs < 0) {
              w = 0;
            }
          } else {
            const double cs = ((c.x - x) * x + (c.y - y) * y + (z + R) * (c.z - z)) / (r * R);
            if (cs < 0) w = 0;
          }
          add(r, r * 1000 / c.cp - c.delay,
              ((R * c.dx * dphi) * c.v) * w / (2 * pi * r) / c.dt * 1000);
        }
      }
      break;
    }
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

SurfaceLayout surface_of(const Case& c) {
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
    case Family::SphereF:
      return sphere_surface(c.a, c.b, c.dx, c.dy, Lift::Concave);
    case Family::SphereD:
      return sphere_surface(c.a, c.b, c.dx, c.dy, Lift::Convex);
    case Family::CylF:
      return cylind_surface(c.a, c.b, c.R, c.dx, c.dy, Lift::Concave);
    case Family::CylD:
      return cylind_surface(c.a, c.b, c.R, c.dx, c.dy, Lift::Convex);
  }
  return {};
}

struct Run {
  std::vector<double> h;
  std::string console;
  std::int32_t result;
};

Run run(const Case& c, Isa isa, std::size_t table_cells = Surface::TABLE_CELLS,
        AttPath path = AttPath::Gathered, CellModel cells = CellModel::Point,
        std::int32_t level = ERR_WARN) {
  SurfaceLayout s = surface_of(c);
  s.gradients = cells == CellModel::Footprint;
  const double strength = s.outline == Outline::Arc ? c.R * c.dx * s.dphi * c.v : c.dx * c.dy * c.v;
  CellKernel k(std::make_shared<const Surface>(s, table_cells),
               {c.dt, c.nt, c.v, c.cp, c.alpha, strength, false, path, ATT_BUDGET, cells}, isa);
  Run r;
  r.h.assign(static_cast<std::size_t>(c.nt), 7.0);
  standalone::take_console();
  r.result = k(c.x, c.y, c.z, c.delay, r.h.data(), level);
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

// A random case of the family: sizes, sampling, focusing and points over wide ranges; every
// third trial has a short column, so that some cells fall out of it.
Case random_case(Family f, int trial, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0, 1);
  Case c{};
  c.family = f;
  c.a = 1 + 9 * u(rng);
  c.b = 1 + 9 * u(rng);
  c.dx = 0.03 + 0.3 * u(rng);
  c.dy = 0.03 + 0.3 * u(rng);
  c.dt = 0.01 + 0.02 * u(rng);
  c.nt = trial % 3 == 0 ? 300 : 3000;
  c.v = 1;
  c.cp = 1480 + 60 * u(rng);
  c.focus = 1 + trial % 5;
  c.F = 5 + 40 * u(rng);
  c.x = 24 * u(rng) - 12;
  c.y = 24 * u(rng) - 12;
  c.z = 30 * u(rng);
  c.delay = trial % 5 == 4 ? -2 : 0.5;
  if (f == Family::SphereF || f == Family::SphereD) {
    // R + max(dx, dy) below Rcurv (the surface formula's domain), and now and then beyond it.
    c.a = 1 + 7 * u(rng);
    c.b = trial % 7 == 6 ? c.a : c.a + 1 + 30 * u(rng);
    c.z = trial % 4 == 0 ? 0.5 * u(rng) : 50 * u(rng);  // some points below the rim
  } else if (f == Family::CylF || f == Family::CylD) {
    c.R = 3 + 30 * u(rng);
    c.b = std::min(2 * c.R, 1 + 10 * u(rng));
    if (trial % 6 == 5) c.b = 2 * c.R;
    c.z = trial % 4 == 0 ? 0.5 * u(rng) : 50 * u(rng);
  }
  return c;
}

TEST(CellLoop, EveryFamilyGivesTheModelsBitsOnRandomCases) {
  std::mt19937 rng(11);
  for (Family f : ALL)
    for (int trial = 0; trial < 25; ++trial)
      expect_model(random_case(f, trial, rng),
                   std::string(name(f)) + " trial " + std::to_string(trial));
}

TEST(CellLoop, TiesOfTheDividedTimeRoundToEvenOnEveryPath) {
  // Lengths in eighths of a millimetre, cp = 1000 m/s and dt = 0.01 us make many cells' divided
  // times exact half-integers while the times formed with reciprocals lie just beside them.
  for (Family f : FLAT) {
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

TEST(CellLoop, ShortRowsVisitedManyAtATimeGiveTheModelsBits) {
  // Rows of six cells (array elements) are tabulated as chunks of cells that carry their rows.
  const Case cases[] = {
      {Family::Rect, 0.3, 5, 0.05, 0.05, 0.01, 4000, 1, 1500, 1, 0, 1, -0.7, 20, 0.3},
      {Family::RectF, 0.3, 5, 0.05, 0.05, 0.01, 4000, 1, 1500, 4, 25, 1, 0.4, 20, 0.1},
      {Family::Circ, 0.2, 0, 0.03, 0.01, 0.01, 4000, 1, 1500, 1, 0, -2, 1, 15, 0},
      {Family::CylF, 0.3, 8, 0.05, 0.05, 0.01, 4000, 1, 1500, 1, 0, 2, 1, 25, 0, 20},
      {Family::CylD, 0.3, 8, 0.05, 0.05, 0.01, 4000, 1, 1500, 1, 0, -3, 0.5, 10, 0, 20},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Surface(surface_of(c)).flattened()) << name(c.family);
    expect_model(c, std::string("short rows of ") + name(c.family));
  }
  // Long rows stay rows.
  EXPECT_FALSE(Surface(rect_surface(10, 10, 0.05, 0.05)).flattened());
}

TEST(CellLoop, AttenuatedColumnsEqualTheCellByCellPulsesInEveryFamily) {
  // Every family near, far and off its axis, alpha small and large (the large one in bands of
  // distance), columns of 1, 4, an odd and an even count of samples. The arrival of the nearest
  // cell is put at sample `at`: near the end of the column the pulses wrap around, and the cells
  // beyond it are reported. The cell-by-cell pulses are att_accumulate's; the kernel with a pulse
  // per cell gives their bits, the gathered columns agree with them to 1e-10 of their largest
  // sample, scalar and vector alike.
  struct Family_ {
    Family f;
    double a, b, dx, dy, R;
    std::int32_t focus;
    double F;
  };
  const Family_ families[] = {
      {Family::Rect, 6, 4, 0.4, 0.4, 0, 1, 0},     {Family::Circ, 3, 0, 0.4, 0.4, 0, 1, 0},
      {Family::Line, 6, 0, 0.1, 0.4, 0, 1, 0},     {Family::RectF, 6, 4, 0.4, 0.4, 0, 4, 20},
      {Family::CircF, 3, 0, 0.4, 0.4, 0, 5, 15},   {Family::SphereF, 3, 20, 0.4, 0.4, 0, 1, 0},
      {Family::SphereD, 3, 20, 0.4, 0.4, 0, 1, 0}, {Family::CylF, 6, 4, 0.4, 0.4, 15, 1, 0},
      {Family::CylD, 6, 4, 0.4, 0.4, 15, 1, 0},
  };
  const struct { double x, y, z; } points[] = {{0.3, -0.2, 25}, {1, 0.5, 2}, {9, -6, 12}};
  const struct {
    std::int32_t nt;
    double dt, at;
  } columns[] = {{1, 100, 0}, {4, 2, 1}, {301, 0.02, 280}, {600, 0.02, 100}};
  for (const Family_& f : families) {
    for (const auto& p : points) {
      for (const auto& col : columns) {
        for (double alpha : {0.05, 5.0}) {
          Case c{f.f,     f.a, f.b, f.dx, f.dy, col.dt, col.nt, 1,    1500,
                 f.focus, f.F, p.x, p.y,  p.z,  0,      f.R,    alpha};
          Case early = c;
          early.alpha = 0;
          c.delay = (model(early).first - col.at) * col.dt;
          const std::string label = std::string(name(f.f)) + " at (" + std::to_string(p.x) + ", " +
                                    std::to_string(p.z) + "), nt " + std::to_string(col.nt) +
                                    ", alpha " + std::to_string(alpha);
          const Model m = model(c);
          const auto pulses = run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Pulses);
          EXPECT_TRUE(same_bits(pulses.h, m.h)) << label;
          EXPECT_EQ(pulses.console, m.console) << label;
          const auto scalar = run(c, Isa::Scalar), gathered = run(c, best_isa());
          EXPECT_TRUE(same_bits(scalar.h, gathered.h)) << label;
          EXPECT_EQ(scalar.console, m.console) << label;
          EXPECT_EQ(gathered.console, m.console) << label;
          EXPECT_EQ(gathered.result, m.console.empty() ? 0 : ERR_WARN) << label;
          double peak = 0, error = 0;
          for (std::size_t k = 0; k < m.h.size(); ++k) {
            peak = std::max(peak, std::fabs(m.h[k]));
            error = std::max(error, std::fabs(gathered.h[k] - m.h[k]));
          }
          EXPECT_GT(peak, 0) << label;
          EXPECT_LE(error, 1e-10 * peak) << label;
        }
      }
    }
  }
}

// --- The footprint model.

double sum_of(const std::vector<double>& h) {
  double s = 0;
  for (double v : h) s += v;
  return s;
}

// The relative L2 distance of h from ref.
double distance(const std::vector<double>& h, const std::vector<double>& ref) {
  double e = 0, n = 0;
  for (std::size_t k = 0; k < ref.size(); ++k) {
    e += (h[k] - ref[k]) * (h[k] - ref[k]);
    n += ref[k] * ref[k];
  }
  return std::sqrt(e / n);
}

TEST(CellFootprint, VectorAndStreamedGiveTheScalarBitsAndReports) {
  std::mt19937 rng(23);
  for (Family f : ALL) {
    for (int trial = 0; trial < 25; ++trial) {
      const Case c = random_case(f, trial, rng);
      const std::string label = std::string(name(f)) + " trial " + std::to_string(trial);
      const auto ref =
          run(c, Isa::Scalar, Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
      for (std::size_t table : {Surface::TABLE_CELLS, std::size_t(0)}) {
        const auto r = run(c, best_isa(), table, AttPath::Gathered, CellModel::Footprint);
        EXPECT_TRUE(same_bits(r.h, ref.h)) << label << (table ? "" : " streamed");
        EXPECT_EQ(r.console, ref.console) << label;
        EXPECT_EQ(r.result, ref.result) << label;
      }
    }
  }
}

TEST(CellFootprint, EachCellKeepsItsWholeAmplitude) {
  // With every cell inside the column, the shares of each add up to the cell: the column's sum is
  // the point model's.
  std::mt19937 rng(29);
  int compared = 0;
  for (Family f : ALL) {
    for (int trial = 0; trial < 25; ++trial) {
      Case c = random_case(f, trial, rng);
      c.nt = 6000;
      c.delay = 0;
      const auto point = run(c, best_isa());
      const auto foot =
          run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
      const double sp = sum_of(point.h), sf = sum_of(foot.h);
      // Out of the column, or cells beyond a cap's sphere (not numbers in either model).
      if (!point.console.empty() || !foot.console.empty() || !std::isfinite(sp)) continue;
      EXPECT_NEAR(sf, sp, 1e-12 * std::fabs(sp)) << name(f) << " trial " << trial;
      ++compared;
    }
  }
  EXPECT_GT(compared, 150);
  // At a cap's centre of curvature every cell arrives at once, with spreads of rounding only, and
  // here at the edge between samples 19 and 20: each cell lands whole, in the vector code too.
  {
    Case c = random_case(Family::SphereF, 1, rng);
    c.a = 5;
    c.b = 30;
    c.dx = 0.1;
    c.dy = 1.5;
    c.dt = 1;
    c.nt = 100;
    c.cp = 1500;
    c.delay = 0.5;
    c.x = c.y = 0;
    c.z = 30;
    const auto point = run(c, best_isa());
    const auto scalar =
        run(c, Isa::Scalar, Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
    const auto foot =
        run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
    EXPECT_GT(sum_of(point.h), 0);
    EXPECT_NEAR(sum_of(scalar.h), sum_of(point.h), 1e-12 * sum_of(point.h));
    EXPECT_TRUE(same_bits(foot.h, scalar.h));
  }
  // A sampling period so long that 2 pi dt overflows: every cell lands whole at sample 0, with
  // the point model's amplitude to rounding (not 0).
  for (Family f : ALL) {
    Case c = random_case(f, 1, rng);
    c.dt = 1.7e308;
    c.delay = 0;
    c.nt = 10;
    const double sp = sum_of(run(c, best_isa()).h);
    const double sf =
        sum_of(run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint).h);
    if (!std::isfinite(sp)) continue;
    EXPECT_GT(std::fabs(sp), 0) << name(f);
    EXPECT_NEAR(sf, sp, 1e-9 * std::fabs(sp)) << name(f);
  }
}

TEST(CellFootprint, CoarseCellsComeFarCloserToTheFineColumnThanWholeCells) {
  // Each family seen off its axis at cells of 0.2 mm, against its own footprint column at cells
  // of 0.025 mm (which is within 1e-4 of the exact response): the footprint's error must be a
  // small part of the point model's. A wrong gradient along either side of the cells (or a share
  // put into the wrong sample) leaves the error near the point model's.
  struct Geometry {
    Family f;
    double a, b, R;
    std::int32_t focus;
    double F, x, y, z, factor;
  };
  const Geometry cases[] = {
      {Family::Rect, 6, 4, 0, 1, 0, 2, 1, 10, 8},
      {Family::Circ, 3, 0, 0, 1, 0, 1.5, 1, 10, 2},
      {Family::Line, 6, 0, 0, 1, 0, 2, 1, 10, 8},
      {Family::RectF, 6, 4, 0, 4, 20, 2, 1, 10, 8},
      {Family::CircF, 3, 0, 0, 4, 15, 1.5, 1, 10, 2},
      {Family::SphereF, 3, 20, 0, 1, 0, 1, 1, 12, 2},
      {Family::SphereD, 3, 20, 0, 1, 0, 1, 1, 12, 2},
      {Family::CylF, 6, 4, 15, 1, 0, 2, 1, 10, 8},
      {Family::CylD, 6, 4, 15, 1, 0, 2, 1, 10, 8},
  };
  for (const Geometry& g : cases) {
    Case c{g.f, g.a, g.b, 0.2, 0.2, 0.025, 800, 1, 1500, g.focus, g.F, g.x, g.y, g.z, 4, g.R};
    Case fine = c;
    fine.dx = 0.025;
    if (g.f != Family::Line) fine.dy = 0.025;  // the line's dy scales its amplitude
    const auto ref =
        run(fine, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
    const auto point = run(c, best_isa());
    const auto foot =
        run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
    ASSERT_TRUE(ref.console.empty() && point.console.empty()) << name(g.f);
    const double ep = distance(point.h, ref.h), ef = distance(foot.h, ref.h);
    EXPECT_LT(ef * g.factor, ep) << name(g.f) << ": footprint " << ef << ", point " << ep;
  }
}

TEST(CellFootprint, CellsReachingOutOfTheColumnAreReportedAndKeepTheirInsideShares) {
  // A rectangle seen off its axis, its first arrivals put at sample 1.3 of the column: the cells
  // whose footprints reach below sample 0 are reported, with the offset of their farthest sample
  // outside, and at "ignore" and "warn" their shares inside the column stay, so the column is the
  // lower part of the one that holds every cell (20 samples later).
  Case c{Family::Rect, 6, 4, 0.4, 0.4, 0.025, 300, 1, 1500, 1, 0, 4, 3, 5, 0};
  Case early = c;
  c.delay = (model(early).first - 1.3) * c.dt;
  Case whole = c;
  whole.nt = 320;
  whole.delay = c.delay - 20 * c.dt;
  const auto all =
      run(whole, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
  ASSERT_TRUE(all.console.empty());
  for (std::int32_t level : {ERR_IGNORE, ERR_WARN}) {
    for (Isa isa : {Isa::Scalar, best_isa()}) {
      const auto cut =
          run(c, isa, Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint, level);
      EXPECT_EQ(cut.result, level);
      if (level == ERR_WARN)
        EXPECT_NE(cut.console.find("SIR out of bounds (offset = -1 samples)\n"), std::string::npos);
      else
        EXPECT_EQ(cut.console, "");
      double peak = 0, error = 0;
      for (std::size_t k = 0; k < cut.h.size(); ++k) {
        peak = std::max(peak, std::fabs(all.h[k + 20]));
        error = std::max(error, std::fabs(cut.h[k] - all.h[k + 20]));
      }
      EXPECT_LE(error, 1e-9 * peak) << level;
    }
  }
  // The point model reports fewer of these cells: only those whose centres fall outside.
  const auto point = run(c, best_isa());
  EXPECT_LT(point.console.size(),
            run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint)
                .console.size());
  // At the stopping level the first report raises the error.
  EXPECT_ANY_THROW(
      run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint, ERR_STOP));
}

// One element's footprint column through CellKernel::element with a span: the column (zeros
// first), the span it reports, the reports and the result.
struct SpanRun {
  std::vector<double> h;
  std::int32_t lo, hi, result;
  std::string console;
};

SpanRun span_run(const Case& c, Isa isa, std::int32_t level) {
  SurfaceLayout s = surface_of(c);
  s.gradients = true;
  const double strength = s.outline == Outline::Arc ? c.R * c.dx * s.dphi * c.v : c.dx * c.dy * c.v;
  const auto surface = std::make_shared<const Surface>(s);
  CellKernel k(surface,
               {c.dt, c.nt, c.v, c.cp, 0, strength, false, AttPath::Gathered, ATT_BUDGET,
                CellModel::Footprint},
               isa);
  SpanRun r;
  r.h.assign(static_cast<std::size_t>(std::max(c.nt, 0)), 0.0);
  CellKernel::Span span{c.nt, 0};
  standalone::take_console();
  r.result = k.element(*surface, c.x, c.y, c.z, c.delay, 0.03, strength, r.h.data(), level, &span);
  r.console = standalone::take_console();
  r.lo = span.lo;
  r.hi = span.hi;
  return r;
}

TEST(CellFootprint, WideFootprintsGiveTheScalarBitsAndSpanAtEveryColumnEnd) {
  // Cells wide against dt * cp seen from oblique points, and steep focusing delays: footprints of
  // 1 to 8 samples and more, blocks of four whose widest cell spans each of those counts. Each
  // column is cut so that its first arrivals fall 3 samples before sample 0 to 3 samples after
  // it and its last ones 3 samples past its end to 5 samples before it, so that shares leave the
  // column at either end at every offset; the vector row must give the scalar row's bits, span,
  // reports and result, at the ignore and warn levels.
  struct Geometry {
    Family f;
    double a, b, dx, dy, dt, R;
    std::int32_t focus;
    double F, x, y, z;
  };
  const Geometry cases[] = {
      {Family::Rect, 2, 3, 0.05, 0.05, 0.01, 0, 1, 0, 3, 1, 10},   // 1 to 3 samples
      {Family::Rect, 2, 3, 0.08, 0.05, 0.01, 0, 1, 0, 6, 1, 8},    // 3 to 5
      {Family::Rect, 2, 3, 0.1, 0.1, 0.01, 0, 1, 0, 8, 2, 6},      // 4 to 7
      {Family::Rect, 2, 3, 0.15, 0.1, 0.01, 0, 1, 0, 9, -3, 4},    // 6 and more
      {Family::Rect, 1, 4, 0.25, 0.05, 0.01, 0, 1, 0, 12, 0, 3},   // wider than the vector's
      {Family::Line, 4, 0.05, 0.06, 0.05, 0.01, 0, 1, 0, 7, 0, 5}, // one spread only
      {Family::RectF, 3, 3, 0.06, 0.06, 0.01, 0, 4, 3, 2, 1, 9},   // steep delays
      {Family::CircF, 2, 0, 0.08, 0.08, 0.01, 0, 5, 2.5, -4, 2, 7},
      {Family::SphereF, 2, 12, 0.1, 0.1, 0.01, 0, 1, 0, 5, 1, 9},
      {Family::CylD, 3, 3, 0.08, 0.08, 0.01, 15, 1, 0, 6, 1, 8},
  };
  int compared = 0;
  for (const Geometry& g : cases) {
    Case c{g.f, g.a, g.b, g.dx, g.dy, g.dt, 4000, 1, 1500, g.focus, g.F, g.x, g.y, g.z, 0, g.R};
    const std::string label = name(g.f) + std::string(" at x ") + std::to_string(g.x);
    // The whole column, to find where the arrivals lie.
    const SpanRun whole = span_run(c, Isa::Scalar, ERR_IGNORE);
    ASSERT_TRUE(whole.console.empty()) << label;
    ASSERT_LT(whole.lo, whole.hi) << label;
    for (std::int32_t before = -3; before <= 3; ++before) {
      for (std::int32_t past = -3; past <= 5; ++past) {
        Case cut = c;
        cut.delay = (whole.lo - before) * c.dt;
        cut.nt = (whole.hi - whole.lo) + before - past;
        for (std::int32_t level : {ERR_IGNORE, ERR_WARN}) {
          const SpanRun ref = span_run(cut, Isa::Scalar, level);
          const SpanRun vec = span_run(cut, best_isa(), level);
          const std::string at = label + " before " + std::to_string(before) + " past " +
                                 std::to_string(past) + " level " + std::to_string(level);
          ASSERT_EQ(vec.h.size(), ref.h.size()) << at;
          EXPECT_EQ(0, std::memcmp(vec.h.data(), ref.h.data(), sizeof(double) * ref.h.size()))
              << at;
          EXPECT_EQ(vec.lo, ref.lo) << at;
          EXPECT_EQ(vec.hi, ref.hi) << at;
          EXPECT_EQ(vec.console, ref.console) << at;
          EXPECT_EQ(vec.result, ref.result) << at;
          ++compared;
        }
      }
    }
  }
  EXPECT_EQ(compared, 10 * 7 * 9 * 2);
}

TEST(CellFootprint, AttenuatedColumnsEqualTheCellByCellPulsesOfTheShares) {
  // Each share is attenuated as a cell of its own at its sample: the gathered columns agree with
  // a pulse per share to 1e-10 of their largest sample, and at alpha near 0 with the
  // unattenuated footprint column.
  const Case cases[] = {
      {Family::Rect, 6, 4, 0.4, 0.4, 0.02, 600, 1, 1500, 1, 0, 2, 1, 10, 0, 0, 0.5},
      {Family::CircF, 3, 0, 0.4, 0.4, 0.02, 600, 1, 1500, 4, 15, 1, -1, 12, 0, 0, 5},
      {Family::SphereF, 3, 20, 0.4, 0.4, 0.02, 600, 1, 1500, 1, 0, 1, 1, 8, 0, 0, 0.5},
      {Family::CylD, 6, 4, 0.4, 0.4, 0.02, 600, 1, 1500, 1, 0, 2, 1, 6, 0, 15, 0.5},
  };
  for (const Case& c : cases) {
    const auto pulses =
        run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Pulses, CellModel::Footprint);
    const auto gathered =
        run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
    double peak = 0, error = 0;
    for (std::size_t k = 0; k < pulses.h.size(); ++k) {
      peak = std::max(peak, std::fabs(pulses.h[k]));
      error = std::max(error, std::fabs(gathered.h[k] - pulses.h[k]));
    }
    EXPECT_GT(peak, 0) << name(c.family);
    EXPECT_LE(error, 1e-10 * peak) << name(c.family);
    EXPECT_EQ(gathered.console, pulses.console) << name(c.family);
    Case faint = c;
    faint.alpha = 1e-9;
    Case none = c;
    none.alpha = 0;
    const auto a =
        run(faint, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
    const auto b =
        run(none, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered, CellModel::Footprint);
    EXPECT_LT(distance(a.h, b.h), 1e-6) << name(c.family);
  }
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
  const auto count_row = [](const SurfaceLayout& s) {
    std::size_t n = 0;
    const auto cells = Surface(s).centres();
    for (const auto& c : cells)
      if (c.second == cells.front().second) ++n;
    return n;
  };
  EXPECT_EQ(count_row(rect_f_surface(0.65, 1, 0.1, 1, FOCUS_OFF, 0, 1500)), 6u);
  EXPECT_EQ(count_row(rect_surface(0.65, 1, 0.1, 1)), 7u);
}

TEST(CellFootprint, AnInterruptEndsARowOfWideFootprints) {
  // One row of 200 cells 1 x 400 mm, the point 300 mm aside of it in y: each cell spreads over
  // some 5,000 samples. The rows look at the interrupt flag only between them, so a wide
  // footprint looks at it itself: asked for before the call, the row ends after its first cell
  // (lossless), or after the first share's pulse (each pulse attenuated on its own).
  Case c{};
  c.family = Family::Rect;
  c.a = 200, c.b = 400, c.dx = 1, c.dy = 400, c.dt = 0.05, c.nt = 9000;
  c.v = 1, c.cp = 1500, c.y = 300, c.z = 10;
  const auto cut = [&](AttPath path) {
    standalone::request_interrupt();
    auto r = run(c, best_isa(), Surface::TABLE_CELLS, path, CellModel::Footprint);
    EXPECT_TRUE(interrupted());
    host_interrupt_clear();
    { InterruptGuard next("SIGTERM handler failed\n"); }
    standalone::take_console();
    return r;
  };
  const double whole = sum_of(run(c, best_isa(), Surface::TABLE_CELLS, AttPath::Gathered,
                                  CellModel::Footprint).h);
  const double first_cell = sum_of(cut(AttPath::Gathered).h);
  EXPECT_GT(first_cell, 0);
  EXPECT_LT(first_cell, whole / 100);
  c.alpha = 0.5;
  const double first_share = sum_of(cut(AttPath::Pulses).h);
  EXPECT_NE(first_share, 0);
  EXPECT_LT(std::fabs(first_share), first_cell / 1000);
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
