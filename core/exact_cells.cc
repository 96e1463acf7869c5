/*
 * Adds the response of a whole flat surface to one column of samples, using closed-form integrals
 * instead of summing cells. Control runs from exact_element to exact_reached, which turns the
 * nearest and farthest distances into a clipped sample range, and then to the rectangle's batched
 * evaluation or the sample-by-sample SurfaceSir. Surfaces must first pass exact_surface. Results
 * accumulate in h, so the column must hold valid values beforehand.
 */
#include "exact_cells.h"

#include <algorithm>
#include <cmath>

#include "exact_sir.h"
#include "frame.h"

namespace vemba {

// Keeps other outlines away from the code below, whose fallback branches would treat them as a
// line.
bool exact_surface(const SurfaceLayout& s) {
  return s.lift == Lift::Flat && s.focus == 1 &&
         (s.outline == Outline::Rectangle || s.outline == Outline::Disc ||
          s.outline == Outline::Line);
}

void exact_reach(const SurfaceLayout& s, double x, double y, double z, double& near,
                 double& far) {
  if (s.outline == Outline::Disc) {
    disc_distances(std::fabs(s.half_x), 0, 0, x, y, z, near, far);
    return;
  }
  // Absolute half sizes keep lo <= hi in the box; a line becomes a box of zero height.
  const double hx = std::fabs(s.half_x), hy = s.outline == Outline::Line ? 0 : std::fabs(s.half_y);
  Box b;
  b.lo[0] = -hx;
  b.hi[0] = hx;
  b.lo[1] = -hy;
  b.hi[1] = hy;
  box_distances(b, x, y, z, near, far);
}

SurfaceSir::SurfaceSir(const SurfaceLayout& s, double x, double y, double z)
    : outline_(s.outline),
      half_x_(s.half_x),
      x_(x),
      y_(y),
      z_(z) {
  // Built only for a rectangle, the one case in which dK dereferences it.
  if (outline_ == Outline::Rectangle) rect_.emplace(2 * s.half_x, 2 * s.half_y, x, y, z);
}

double SurfaceSir::dK(double L1, double L2) const {
  switch (outline_) {
    case Outline::Rectangle:
      return rect_->dK(L1, L2);
    case Outline::Disc:
      return disc_dK(half_x_, x_, y_, z_, L1, L2);
    default:
      return line_dK(2 * half_x_, 1, x_, y_, z_, L1, L2);
  }
}

std::int32_t exact_reached(const SurfaceLayout& s, double x, double y, double z, double delay,
                           double shift, double cp, double dt, std::int32_t nt, std::int32_t level,
                           std::int32_t& lo, std::int32_t& hi, bool& stop) {
  // The range starts empty, so each early return leaves the caller nothing to write.
  lo = 0;
  hi = -1;
  // A surface of no positive size has no area (and the cells none, nor any report).
  if (!(s.half_x > 0) || (s.outline == Outline::Rectangle && !(s.half_y > 0))) return 0;
  const double px = x - s.cx, py = y - s.cy, pz = z - s.cz;
  double near, far;
  exact_reach(s, px, py, pz, near, far);
  // The samples whose intervals meet the arrivals, first .. last.
  const double t1 = near * 1000 / cp + shift, t2 = far * 1000 / cp + shift;
  // Sample k covers half a step either side of its centre. With delay 0 and dt 0.01, arrivals from
  // 0.052 to 0.078 give ceil(4.7) = 5 and floor(8.3) = 8.
  const double first = std::ceil((t1 - delay) / dt - 0.5), last = std::floor((t2 - delay) / dt + 0.5);
  // Negated so that a NaN limit returns here too, before any conversion to an integer.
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
  // Clamped while still double, because converting a value beyond the 32-bit range would be
  // undefined.
  lo = static_cast<std::int32_t>(std::max(first, 0.0));
  hi = static_cast<std::int32_t>(std::min(last, static_cast<double>(nt) - 1));
  return result;
}

std::int32_t exact_element(const SurfaceLayout& s, double x, double y, double z, double delay,
                           double shift, double per_area, double cp, double dt, std::int32_t nt,
                           double* h, std::int32_t level, CellKernel::Span& span, bool& stop) {
  std::int32_t lo, hi;
  const std::int32_t result =
      exact_reached(s, x, y, z, delay, shift, cp, dt, nt, level, lo, hi, stop);
  if (stop || lo > hi) return result;
  const double px = x - s.cx, py = y - s.cy, pz = z - s.cz;
  const double c = cp / 1000;  // mm/us
  // dK integrates over the interval; dividing by dt makes it a mean.
  const double scale = per_area / dt;
  switch (s.outline) {
    case Outline::Rectangle: {
      // The samples in runs, each run over its intervals' path lengths (sample k's interval ends
      // where sample k + 1's begins).
      const RectSir rect(2 * s.half_x, 2 * s.half_y, px, py, pz);
      double B[kRectChunk + 1];
      // Samples 10 to 299 run as 128, 128 and 34, starting at 10, 138 and 266. Each run needs n +
      // 1 boundaries, hence the extra element in B.
      for (std::int32_t from = lo; from <= hi; from += kRectChunk) {
        const std::int32_t n = std::min<std::int32_t>(kRectChunk, hi - from + 1);
        for (std::int32_t j = 0; j <= n; ++j)
          B[j] = c * ((delay + ((from + j) - 0.5) * dt) - shift);
        rect.column(B, n, scale, h + from);
      }
      break;
    }
    default: {
      // A disc or a line, one sample at a time; a disc's sample may take thousands of
      // quadrature pieces, so the interrupt flag is looked at every 256 samples.
      const SurfaceSir sir(s, px, py, pz);
      for (std::int32_t k = lo; k <= hi; ++k) {
        const double a = (delay + (k - 0.5) * dt) - shift, b = (delay + (k + 0.5) * dt) - shift;
        h[k] += sir.dK(c * a, c * b) * scale;
        if ((k & 255) == 255 && interrupted()) {
          stop = true;
          break;
        }
      }
    }
  }
  // The span is half-open, hence hi + 1. After an interrupt it still covers the full range,
  // including samples not yet added.
  if (lo < span.lo) span.lo = lo;
  if (hi >= span.hi) span.hi = hi + 1;
  return result;
}

}  // namespace vemba
