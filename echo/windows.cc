#include "windows.h"

#include <algorithm>

#include "pistons.h"

namespace vemba {

int geometry_length(WindowShape shape) {
  switch (shape) {
    case WindowShape::Circ:
    case WindowShape::Line:
      return 1;
    case WindowShape::Rect:
    case WindowShape::SphereF:
    case WindowShape::SphereD:
      return 2;
    case WindowShape::CylindF:
    case WindowShape::CylindD:
      return 3;
  }
  return 0;
}

SurfaceLayout window_surface(WindowShape shape, const double* g, double dx, double dy) {
  switch (shape) {
    case WindowShape::Rect:
      return rect_surface(g[0], g[1], dx, dy);
    case WindowShape::Circ:
      return circ_surface(g[0], dx, dy);
    case WindowShape::Line:
      return line_surface(g[0], dx);
    case WindowShape::CylindF:
      return cylind_surface(g[0], g[1], g[2], dx, dy, Lift::Concave);
    case WindowShape::CylindD:
      return cylind_surface(g[0], g[1], g[2], dx, dy, Lift::Convex);
    case WindowShape::SphereF:
      return sphere_surface(g[0], g[1], dx, dy, Lift::Concave);
    case WindowShape::SphereD:
      return sphere_surface(g[0], g[1], dx, dy, Lift::Convex);
  }
  return SurfaceLayout{};
}

namespace {

// A disc's cells are seen from their first corners (x, y): rows at y = -R + DY/2, + DY ... while
// y <= R, the cells of a row at x = -xlim + DX/2, + DX ... while x <= xlim, xlim = sqrt(R^2 -
// y^2). The largest distance of such a point from the axis, row by row (a rim on the sphere's
// equator has its steepest cells there). For surfaces of too many rows to walk, the radius.
double farthest_cell_point(const SurfaceLayout& s) {
  const double R = std::fabs(s.half_x), dx = s.dx, dy = s.dy;
  if (!(R / dy < 1e7) || !(dx > 0)) return R;
  double far = 0;
  for (double y = -R + dy / 2; y <= R; y += dy) {
    const double xlim = std::sqrt(std::max(0.0, R * R - y * y));
    const double first = -xlim + dx / 2;
    if (first > xlim) continue;
    const double last = first + std::floor((xlim - first) / dx) * dx;
    far = std::max(far, std::hypot(std::max(std::fabs(first), std::fabs(last)), y));
  }
  return std::min(far, R);
}

}  // namespace

CellBounds cell_bounds(const SurfaceLayout& s) {
  CellBounds c;
  c.box = surface_box(s);
  // A line's cells are segments along x; a curved surface's cells also rise or fall by up to
  // about their own size.
  const double dx = s.dx, dy = s.outline == Outline::Line ? 0 : s.dy;
  const double d = std::hypot(dx, dy);
  if (s.lift == Lift::Flat) {
    c.reach = d;
  } else if (s.outline == Outline::Disc) {
    // A cap's footprint follows the slope of the sphere at the cell, rho / sqrt(Rc^2 - rho^2),
    // steepest at the rim: a cell spreads over up to (1 + that slope) times its diagonal of
    // path. (A rim on the sphere's equator has no finite slope; its cells are taken at half a
    // cell inside it, where the footprint is finite.)
    const double Rc = std::fabs(s.curvature), rim = std::min(std::fabs(s.half_x), Rc);
    const auto slope = [Rc](double rho) { return rho / std::sqrt((Rc - rho) * (Rc + rho)); };
    double steepest = slope(rim);
    if (!std::isfinite(steepest)) steepest = slope(farthest_cell_point(s));
    // Rows too many to walk, or a point on the equator itself: the slope just inside it.
    if (!std::isfinite(steepest)) steepest = slope(rim * (1 - 0x1p-20));
    // A cap with no finite slope anywhere (its sphere smaller than a subnormal, or than its
    // cells' reach) has cells that are no numbers: bounded as a flat disc.
    if (!std::isfinite(steepest)) steepest = 0;
    c.reach = d * (1 + steepest);
  } else {
    // A cylinder's cells lie along its arc, each within its own chord step.
    c.reach = std::sqrt(d * d + std::max(dx, dy) * std::max(dx, dy)) / 2 + d / 2;
  }
  if (s.outline == Outline::Disc) c.disc = std::fabs(s.half_x);
  return c;
}

void bound_distances(const CellBounds& b, double x, double y, double z, double& nearest,
                     double& farthest) {
  if (b.disc < 0) {
    box_distances(b.box, x, y, z, nearest, farthest);
  } else {
    disc_distances(b.disc, b.box.lo[2], b.box.hi[2], x, y, z, nearest, farthest);
  }
  // A footprint may reach back past the point itself (a point on the surface): no clamp at 0.
  nearest -= b.reach;
  farthest += b.reach;
}


bool arrival_window(const Arrivals& a, double origin, double dt, SampleWindow& w) {
  w = SampleWindow{};
  if (!a.any()) return true;
  const double first = std::floor((a.first - origin) / dt), last = std::floor((a.last - origin) / dt);
  constexpr double limit = 9007199254740992.0;  // 2^53
  if (!(std::fabs(first) <= limit && std::fabs(last) <= limit)) return false;
  w.first = static_cast<std::int64_t>(first) - 2;
  w.count = static_cast<std::int64_t>(last) - static_cast<std::int64_t>(first) + 5;
  return true;
}

}  // namespace vemba
