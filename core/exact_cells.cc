#include "exact_cells.h"

#include <algorithm>
#include <cmath>

#include "exact_sir.h"
#include "frame.h"

namespace vemba {

bool exact_surface(const SurfaceLayout& s) {
  return s.lift == Lift::Flat && s.focus == 1 &&
         (s.outline == Outline::Rectangle || s.outline == Outline::Disc ||
          s.outline == Outline::Line);
}

namespace {

// The difference of K over the path lengths L1 .. L2 (mm) for the point (x, y, z) relative to
// the surface's centre.
double surface_dK(const SurfaceLayout& s, double x, double y, double z, double L1, double L2) {
  switch (s.outline) {
    case Outline::Rectangle:
      return rect_dK(2 * s.half_x, 2 * s.half_y, x, y, z, L1, L2);
    case Outline::Disc:
      return disc_dK(s.half_x, x, y, z, L1, L2);
    default:
      return line_dK(2 * s.half_x, 1, x, y, z, L1, L2);
  }
}

// The nearest and the farthest distance from (x, y, z) to the surface (centred at the origin).
void surface_reach(const SurfaceLayout& s, double x, double y, double z, double& near,
                   double& far) {
  if (s.outline == Outline::Disc) {
    const double R = std::fabs(s.half_x), rho = std::hypot(x, y);
    const double gap = std::max(0.0, rho - R), reach = rho + R;
    near = std::sqrt(gap * gap + z * z);
    far = std::sqrt(reach * reach + z * z);
    return;
  }
  const double hx = std::fabs(s.half_x), hy = s.outline == Outline::Line ? 0 : std::fabs(s.half_y);
  const double gx = std::max(0.0, std::fabs(x) - hx), gy = std::max(0.0, std::fabs(y) - hy);
  const double rx = std::fabs(x) + hx, ry = std::fabs(y) + hy;
  near = std::sqrt((gx * gx + gy * gy) + z * z);
  far = std::sqrt((rx * rx + ry * ry) + z * z);
}

}  // namespace

std::int32_t exact_element(const SurfaceLayout& s, double x, double y, double z, double delay,
                           double shift, double per_area, double cp, double dt, std::int32_t nt,
                           double* h, std::int32_t level, CellKernel::Span& span, bool& stop) {
  const double px = x - s.cx, py = y - s.cy, pz = z - s.cz;
  double near, far;
  surface_reach(s, px, py, pz, near, far);
  // The samples whose intervals meet the arrivals, first .. last.
  const double t1 = near * 1000 / cp + shift, t2 = far * 1000 / cp + shift;
  const double first = std::ceil((t1 - delay) / dt - 0.5), last = std::floor((t2 - delay) / dt + 0.5);
  if (!(first <= last)) return 0;
  std::int32_t result = 0;
  if (!(first >= 0 && last < nt)) {
    const double outside = first < 0 ? first : last;
    const std::int32_t offset = out_of_bounds_offset(sample_index(outside), nt);
    result = report_out_of_bounds("SIR out of bounds", offset, level);
    if (level == ERR_STOP || level == ERR_PARALLEL_STOP) {
      stop = true;
      return result;
    }
    if (!(last >= 0 && first < nt) || nt <= 0) return result;
  }
  const auto lo = static_cast<std::int32_t>(std::max(first, 0.0));
  const auto hi = static_cast<std::int32_t>(std::min(last, static_cast<double>(nt) - 1));
  const double c = cp / 1000;  // mm/us
  const double scale = per_area / dt;
  for (std::int32_t k = lo; k <= hi; ++k) {
    const double a = (delay + (k - 0.5) * dt) - shift, b = (delay + (k + 0.5) * dt) - shift;
    h[k] += surface_dK(s, px, py, pz, c * a, c * b) * scale;
  }
  if (lo < span.lo) span.lo = lo;
  if (hi >= span.hi) span.hi = hi + 1;
  return result;
}

}  // namespace vemba
