// Time windows: where in time the cells of a surface, fired with element delays, can land at an
// observation point, so that a SIR column that starts and ends there holds every arrival.
//
// An element's cells lie in a box (its outline, its heights), or a disc's in a cylinder about its
// axis, widened by half a cell so that it holds every point of every cell: the footprint cell model spreads a cell over the times of all
// its points. The earliest arrival at a point is its distance to the nearest point of the box,
// the latest to the farthest one, each plus the element's firing delay. A window is a run of
// samples on a grid origin + k * dt, two samples beyond the earliest and the latest arrival on
// each side (rounding to the nearest sample, and the central differences of the pressure, stay
// inside).
#pragma once

#include <cmath>
#include <cstdint>

#include "cells.h"

namespace vemba {

// The element shapes, each the surface of a plug-in family.
enum class WindowShape { Rect, Circ, Line, CylindF, CylindD, SphereF, SphereD };

// The number of geometry values of the shape (its plug-in's argument 2): 1, 2 or 3.
int geometry_length(WindowShape shape);

// The surface of one element of the shape, centred at the origin, with the geometry g and the
// cells dx x dy, as its single-element plug-in lays it out.
SurfaceLayout window_surface(WindowShape shape, const double* g, double dx, double dy);

// Where the cells of a surface land in time: their centres lie in a box, or for a disc outline
// (flat or lifted onto a cap) in a cylinder about the z axis of radius disc between the box's
// heights; and no cell reaches farther than reach (mm) from its centre in time. The footprint
// cell model spreads a cell over |g_x| DX + |g_y| DY of path about its centre, g the unit vector
// from the cell to the point, which is at most hypot(DX, DY); a curved cell's rise adds its own
// (at a cap's rim, where the cells are steepest, more than their size).
struct CellBounds {
  Box box;
  double disc = -1;  // the radius, or negative for the box alone
  double reach = 0;
};
CellBounds cell_bounds(const SurfaceLayout& s);
// The distances from (x, y, z) to the nearest and to the farthest point of the bounds.
void bound_distances(const CellBounds& b, double x, double y, double z, double& nearest,
                     double& farthest);

// The first and the last arrival seen so far, us.
struct Arrivals {
  double first = INFINITY, last = -INFINITY;
  bool any() const { return first <= last; }
  void add(double near, double far) {
    if (near < first) first = near;
    if (far > last) last = far;
  }
};

// The arrivals at the point (x, y, z) from an element whose cells lie in the bounds once it is
// moved to the centre (cx, cy, cz), fired at tau_first .. tau_last (us).
inline void add_element_arrivals(const CellBounds& bounds, double x, double y, double z,
                                 double cx, double cy, double cz, double tau_first,
                                 double tau_last, double cp, Arrivals& a) {
  double near, far;
  bound_distances(bounds, x - cx, y - cy, z - cz, near, far);
  a.add(near * 1000 / cp + tau_first, far * 1000 / cp + tau_last);
}

// Samples first .. first + count - 1 of the grid origin + k * dt.
struct SampleWindow {
  std::int64_t first = 0;
  std::int64_t count = 0;
};

// The window of the arrivals: first = floor((t1 - origin) / dt) - 2 and count =
// floor((t2 - origin) / dt) - floor((t1 - origin) / dt) + 5; no samples without arrivals.
// Returns false when the window is not a finite run of at most 2^53 samples on each side.
bool arrival_window(const Arrivals& a, double origin, double dt, SampleWindow& w);

}  // namespace vemba
