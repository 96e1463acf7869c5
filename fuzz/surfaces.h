// The cells of the single elements' surfaces, visited in the plug-ins' order: the loops of the
// single elements' lossless model (single.cc), which the arrays' model (arrays.cc) visits for its
// elements too.
#pragma once

#include <cmath>
#include <vector>

#include "fuzz.h"

namespace fuzz {

// Calls cell(xs, ys) for every cell centre of the family's surface, in order, with g the
// geometry (argument 2).
template <class Cell>
void for_each_cell(Family family, const std::vector<double>& g, double dx, double dy, Cell&& cell) {
  switch (family) {
    case Family::Rect: {
      // Rows from -b/2 + dy/2 while <= b/2, cells from -a/2 + dx/2 while <= a/2, by addition.
      const double a = g[0], b = g[1];
      for (double ys = -b / 2 + dy / 2; ys <= b / 2; ys += dy)
        for (double xs = -a / 2 + dx / 2; xs <= a / 2; xs += dx) cell(xs, ys);
      break;
    }
    case Family::Disc:
    case Family::DiscF: {
      // Rows from -R + dy/2 while <= R; the row at ys from -xl + dx/2 while <= xl,
      // xl = sqrt(R^2 - ys^2); by addition.
      const double R = g[0];
      for (double ys = -R + dy / 2; ys <= R; ys += dy) {
        const double xl = std::sqrt(R * R - ys * ys);
        for (double xs = -xl + dx / 2; xs <= xl; xs += dx) cell(xs, ys);
      }
      break;
    }
    case Family::Line: {
      // One row at y = 0, segments from -a/2 + dx/2 while <= a/2, by addition.
      const double a = g[0];
      for (double xs = -a / 2 + dx / 2; xs <= a / 2; xs += dx) cell(xs, 0.0);
      break;
    }
    case Family::RectF: {
      // Centres from counters: ys = (j * dy - b/2) + dy/2, xs = (i * dx - a/2) + dx/2.
      const double a = g[0], b = g[1];
      for (double j = 0;; ++j) {
        const double ys = (j * dy - b / 2) + dy / 2;
        if (!(ys <= b / 2)) break;
        for (double i = 0;; ++i) {
          const double xs = (i * dx - a / 2) + dx / 2;
          if (!(xs <= a / 2)) break;
          cell(xs, ys);
        }
      }
      break;
    }
    default:
      break;
  }
}

// Calls cell(r, n) for every cell of a curved surface, in order, for the point (xo, yo, zo): r is
// the cell's distance and n its area (cap) or its strength R * dx * dphi (cylinder) times v (and
// an array element's weight w), or 0 times that when the cell is hidden; g is the geometry
// (argument 2). An array's cylinder element is moved by xc along x and zc along z.
template <class Cell>
void for_each_curved_cell(Family family, const std::vector<double>& g, double dx, double dy,
                          double v, double xo, double yo, double zo, Cell&& cell, double xc = 0,
                          double zc = 0, double weight = 1) {
  const bool up =
      family == Family::SphereF || family == Family::CylindF || family == Family::ArrCylindF;
  if (family == Family::SphereF || family == Family::SphereD) {
    // The disc's loops over the first corners (x, y) of the cells; each lifted onto the sphere of
    // radius Rc, its area from the heights of its four corners.
    const double R = g[0], Rc = g[1];
    const double zrim = Rc - std::sqrt(Rc * Rc - R * R);
    const auto z_at = [Rc, up](double x, double y) {
      const double sag = Rc - std::sqrt(Rc * Rc - x * x - y * y);
      return up ? sag : -sag;
    };
    for (double y = -R + dy / 2; y <= R; y += dy) {
      const double xlim = std::sqrt(R * R - y * y);
      for (double x = -xlim + dx / 2; x <= xlim; x += dx) {
        const double z00 = z_at(x, y), z10 = z_at(x + dx, y), z01 = z_at(x, y + dy),
                     z11 = z_at(x + dx, y + dy);
        const double r =
            std::sqrt((xo - x) * (xo - x) + (yo - y) * (yo - y) + (zo - z00) * (zo - z00));
        const double ey1 = std::sqrt((z11 - z10) * (z11 - z10) + dy * dy);
        const double ex1 = std::sqrt((z11 - z01) * (z11 - z01) + dx * dx);
        const double ey0 = std::sqrt((z01 - z00) * (z01 - z00) + dy * dy);
        const double ex0 = std::sqrt((z10 - z00) * (z10 - z00) + dx * dx);
        double A = 0.5 * ey1 * ex1 + 0.5 * ey0 * ex0;
        if (up) {
          // Against the inward normal; below the rim, a point farther from the axis than the
          // sphere at its depth sees nothing (with no rim, R above Rcurv, only the facing counts).
          const double c = -((xo - x) * x + (yo - y) * y + (z00 - Rc) * (zo - z00)) / (Rc * r);
          if (c < 0 || (zo <= zrim && std::sqrt(xo * xo + yo * yo) > std::sqrt((2 * Rc - zo) * zo)))
            A = 0;
        } else {
          const double c = ((xo - x) * x + (yo - y) * y + (z00 + Rc) * (zo - z00)) / (Rc * r);
          if (c < 0) A = 0;
        }
        cell(r, A * v);
      }
    }
    return;
  }
  // Rows at the angles phi = -phimax + dphi/2, then phi + dphi while phi <= phimax, each at
  // y = R sin(phi) and its height; the cells along x as the rectangle's, from xc - a/2 + dx/2
  // while x <= xc + a/2.
  const double a = g[0], b = g[1], R = g[2];
  const Arc arc = arc_of(b, R, dy);
  for (double phi = -arc.phimax + arc.dphi / 2; phi <= arc.phimax; phi += arc.dphi) {
    const double y = R * std::sin(phi);
    const double z = up ? zc + R - std::sqrt(R * R - y * y) : -(zc + R - std::sqrt(R * R - y * y));
    for (double x = xc - a / 2 + dx / 2; x <= xc + a / 2; x += dx) {
      const double r = std::sqrt((yo - y) * (yo - y) + (xo - x) * (xo - x) + (zo - z) * (zo - z));
      double w = 1;
      if (up) {
        const double c = -((xo - x) * x + (yo - y) * y + (z - R) * (zo - z)) / (r * R);
        if (c < 0 ||
            (zo <= arc.zedge && std::sqrt(xo * xo + yo * yo) > std::sqrt((2 * R - zo) * zo)))
          w = 0;
      } else {
        const double c = ((xo - x) * x + (yo - y) * y + (z + R) * (zo - z)) / (r * R);
        if (c < 0) w = 0;
      }
      cell(r, (((R * dx * arc.dphi) * v) * weight) * w);
    }
  }
}

}  // namespace fuzz
