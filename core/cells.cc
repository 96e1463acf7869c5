#include "cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "exact_cells.h"
#include "array.h"
#include "frame.h"

namespace vemba {

// --- The surface.

bool Surface::too_fine(double extent, double step) {
  // Up to 2^50 cells along an extent, every centre is at most 2^49 + 1 steps from 0, so a step
  // is at least 8 units in the last place of any centre and each addition moves it on. The
  // quotient only overflows (to infinity, refused) when the extent is far more than 2^50 steps.
  return extent > 0 && extent / step > 1125899906842624.0;
}

Surface::Surface(const SurfaceLayout& s, std::size_t table_cells) : s_(s) {
  tabulated_ = tabulate(table_cells);
  if (tabulated_) flatten(table_cells);
  if (!tabulated_) {
    rows_ = {};
    xs_ = tau_ = tau_x_ = tau_y_ = z_ = area_ = {};
  }
}

Surface::Row Surface::first_row() const {
  Row r{0, 0, 0, 0, true};
  switch (s_.outline) {
    case Outline::Line:
      break;
    case Outline::Rectangle:
    case Outline::Disc:
      r.ys = s_.steps == Steps::Added ? (s_.cy - s_.half_y) + s_.dy / 2
                                      : (0 * s_.dy - s_.half_y) + s_.dy / 2;
      r.valid = r.ys <= s_.cy + s_.half_y;
      break;
    case Outline::Arc:
      r.phi = -s_.phimax + s_.dphi / 2;
      r.valid = r.phi <= s_.phimax;
      place_row(r);
      break;
  }
  return r;
}

void Surface::next_row(Row& r) const {
  ++r.j;
  switch (s_.outline) {
    case Outline::Line:
      r.valid = false;
      break;
    case Outline::Rectangle:
    case Outline::Disc:
      if (s_.steps == Steps::Added)
        r.ys = r.ys + s_.dy;
      else
        r.ys = (static_cast<double>(r.j) * s_.dy - s_.half_y) + s_.dy / 2;
      r.valid = r.ys <= s_.cy + s_.half_y;
      break;
    case Outline::Arc:
      r.phi = r.phi + s_.dphi;
      r.valid = r.phi <= s_.phimax;
      place_row(r);
      break;
  }
}

// An Arc row's lateral position and height.
void Surface::place_row(Row& r) const {
  const double R = s_.curvature;
  r.ys = R * std::sin(r.phi);
  const double sag = (s_.cz + R) - std::sqrt(R * R - r.ys * r.ys);
  r.zs = s_.lift == Lift::Concave ? sag : s_.lift == Lift::Convex ? -sag : 0;
}

Surface::Cells Surface::first_cell(const Row& r) const {
  double half = s_.half_x;
  if (s_.outline == Outline::Disc)
    half = std::sqrt(s_.half_x * s_.half_x - (s_.cy - r.ys) * (s_.cy - r.ys));
  Cells c{0, s_.cx + half, half, 0, false};
  c.x = s_.steps == Steps::Added ? (s_.cx - half) + s_.dx / 2 : (0 * s_.dx - half) + s_.dx / 2;
  c.done = !(c.x <= c.limit);
  return c;
}

std::size_t Surface::fill(Cells& c, double* xs, std::size_t max) const {
  std::size_t n = 0;
  if (s_.steps == Steps::Added) {
    for (double x = c.x; !c.done && n < max;) {
      xs[n++] = x;
      x = x + s_.dx;
      c.x = x;
      c.done = !(x <= c.limit);
    }
    return n;
  }
  while (!c.done && n < max) {
    xs[n++] = c.x;
    ++c.k;
    c.x = (static_cast<double>(c.k) * s_.dx - c.half) + s_.dx / 2;
    c.done = !(c.x <= c.limit);
  }
  return n;
}

void Surface::delays(double ys, const double* xs, double* tau, std::size_t n) const {
  for (std::size_t k = 0; k < n; ++k) {
    double t = 0;
    focus_delay(s_.focus, s_.F, xs[k], ys, s_.ref_x, s_.ref_y, s_.ref_r, s_.cp, t);
    tau[k] = t;
  }
}

void Surface::gradients(double ys, const double* xs, double* tau_x, double* tau_y,
                        std::size_t n) const {
  for (std::size_t k = 0; k < n; ++k) {
    double gx = 0, gy = 0;
    focus_delay_gradient(s_.focus, s_.F, xs[k], ys, s_.cp, gx, gy);
    tau_x[k] = gx;
    tau_y[k] = gy;
  }
}

// A cap cell whose first corner is (x, y): its height there, and its area estimated from the
// heights of its four corners,
//   A = 0.5 * ey1 * ex1 + 0.5 * ey0 * ex0,  ey1 = sqrt((z11 - z10)^2 + dy^2),
//   ex1 = sqrt((z11 - z01)^2 + dx^2), ey0 = sqrt((z01 - z00)^2 + dy^2),
//   ex0 = sqrt((z10 - z00)^2 + dx^2),
// with z(x, y) = Rc - sqrt(Rc^2 - x^2 - y^2) (concave) or its negative (convex).
void Surface::lift_cells(double ys, const double* xs, double* z, double* area,
                         std::size_t n) const {
  const double Rc = s_.curvature, dx = s_.dx, dy = s_.dy;
  const bool up = s_.lift == Lift::Concave;
  const auto height = [Rc, up](double x, double y) {
    const double sag = Rc - std::sqrt(Rc * Rc - x * x - y * y);
    return up ? sag : -sag;
  };
  for (std::size_t k = 0; k < n; ++k) {
    const double x = xs[k];
    const double z00 = height(x, ys), z10 = height(x + dx, ys);
    const double z01 = height(x, ys + dy), z11 = height(x + dx, ys + dy);
    const double ey1 = std::sqrt((z11 - z10) * (z11 - z10) + dy * dy);
    const double ex1 = std::sqrt((z11 - z01) * (z11 - z01) + dx * dx);
    const double ey0 = std::sqrt((z01 - z00) * (z01 - z00) + dy * dy);
    const double ex0 = std::sqrt((z10 - z00) * (z10 - z00) + dx * dx);
    z[k] = z00;
    area[k] = 0.5 * ey1 * ex1 + 0.5 * ey0 * ex0;
  }
}

bool Surface::tabulate(std::size_t table_cells) {
  // A row costs as much as a few stored values. Rows whose centres are the same (every outline
  // but the disc's) share them; delays, heights and areas are stored per cell.
  const bool shared = s_.outline != Outline::Disc;
  const std::size_t per_cell = (delayed() ? 1 : 0) + (graded() ? 2 : 0) + (capped() ? 2 : 0);
  std::size_t stored = 0, cells = 0;
  for (Row r = first_row(); r.valid; next_row(r)) {
    TableRow t{r.ys, r.zs, 0, cells, 0};
    if (shared && !rows_.empty()) {
      t.n = rows_.front().n;
    } else {
      t.xs = xs_.size();
      Cells c = first_cell(r);
      while (!c.done) {
        if (stored + CHUNK > table_cells) return false;
        const std::size_t at = xs_.size();
        xs_.resize(at + CHUNK);
        const std::size_t n = fill(c, xs_.data() + at, CHUNK);
        xs_.resize(at + n);
        stored += n;
        t.n += n;
      }
    }
    if (per_cell) {
      if (stored + per_cell * t.n > table_cells) return false;
      stored += per_cell * t.n;
      if (delayed()) {
        tau_.resize(cells + t.n);
        delays(t.ys, xs_.data() + t.xs, tau_.data() + cells, t.n);
      }
      if (graded()) {
        tau_x_.resize(cells + t.n);
        tau_y_.resize(cells + t.n);
        gradients(t.ys, xs_.data() + t.xs, tau_x_.data() + cells, tau_y_.data() + cells, t.n);
      }
      if (capped()) {
        z_.resize(cells + t.n);
        area_.resize(cells + t.n);
        lift_cells(t.ys, xs_.data() + t.xs, z_.data() + cells, area_.data() + cells, t.n);
      }
      cells += t.n;
    }
    stored += 4;
    if (stored > table_cells) return false;
    rows_.push_back(t);
  }
  return true;
}

// Rows of a few cells (array elements) cost more in their own overhead than in their cells: such
// a table is rewritten as chunks of cells that carry their rows, visited CHUNK cells at a time.
// Caps are left as they are; the rows of a surface too large for the rewritten table as well.
void Surface::flatten(std::size_t table_cells) {
  std::size_t cells = 0;
  for (const TableRow& r : rows_) cells += r.n;
  if (capped() || rows_.empty() || cells >= 16 * rows_.size()) return;
  const bool arc = s_.outline == Outline::Arc;
  const std::size_t per_cell = 2 + (arc ? 1 : 0) + (delayed() ? 1 : 0) + (graded() ? 2 : 0);
  if (per_cell * cells + 4 * (cells / CHUNK + 1) > table_cells) return;
  std::vector<double> xs, ys, zs;
  xs.reserve(cells);
  ys.reserve(cells);
  if (arc) zs.reserve(cells);
  for (const TableRow& r : rows_) {
    for (std::size_t k = 0; k < r.n; ++k) {
      xs.push_back(xs_[r.xs + k]);
      ys.push_back(r.ys);
      if (arc) zs.push_back(r.zs);
    }
  }
  // Delays are stored per cell in cell order already.
  std::vector<TableRow> chunks;
  for (std::size_t at = 0; at < cells; at += CHUNK)
    chunks.push_back({0, 0, at, at, cells - at < CHUNK ? cells - at : CHUNK});
  rows_ = std::move(chunks);
  xs_ = std::move(xs);
  ycell_ = std::move(ys);
  zcell_ = std::move(zs);
  flat_ = true;
}

Box surface_box(const SurfaceLayout& s) {
  Box b;
  b.lo[0] = s.cx - s.half_x;
  b.hi[0] = s.cx + s.half_x;
  b.lo[2] = b.hi[2] = s.cz;
  switch (s.outline) {
    case Outline::Rectangle:
      b.lo[1] = s.cy - s.half_y;
      b.hi[1] = s.cy + s.half_y;
      break;
    case Outline::Disc:
      b.lo[1] = s.cy - s.half_x;
      b.hi[1] = s.cy + s.half_x;
      break;
    case Outline::Line:
      b.lo[1] = b.hi[1] = 0;
      break;
    case Outline::Arc: {
      // Rows at R sin(phi), |phi| <= phimax < pi / 2, at the heights (cz + R) - sqrt(R^2 - y^2).
      const double R = s.curvature, y = std::fabs(R * std::sin(s.phimax));
      b.lo[1] = -y;
      b.hi[1] = y;
      const double lo = (s.cz + R) - std::sqrt(R * R), hi = (s.cz + R) - std::sqrt(R * R - y * y);
      const bool up = s.lift != Lift::Convex;
      b.lo[2] = up ? std::min(lo, hi) : -std::max(lo, hi);
      b.hi[2] = up ? std::max(lo, hi) : -std::min(lo, hi);
      break;
    }
  }
  if (s.lift != Lift::Flat && s.outline == Outline::Disc) {
    // Cap heights Rc - sqrt(Rc^2 - rho^2) for rho <= R (cells beyond the sphere are not numbers).
    const double Rc = s.curvature, rho = std::min(std::fabs(s.half_x), std::fabs(Rc));
    const double rim = Rc - std::sqrt(Rc * Rc - rho * rho);
    const double lo = std::min(0.0, rim), hi = std::max(0.0, rim);
    b.lo[2] = s.lift == Lift::Concave ? lo : -hi;
    b.hi[2] = s.lift == Lift::Concave ? hi : -lo;
  }
  return b;
}

Box join(const Box& a, const Box& b) {
  Box j;
  for (int k = 0; k < 3; ++k) {
    j.lo[k] = std::min(a.lo[k], b.lo[k]);
    j.hi[k] = std::max(a.hi[k], b.hi[k]);
  }
  return j;
}

void box_distances(const Box& b, double x, double y, double z, double& nearest, double& farthest) {
  const double p[3] = {x, y, z};
  double n2 = 0, f2 = 0;
  for (int k = 0; k < 3; ++k) {
    const double below = b.lo[k] - p[k], above = p[k] - b.hi[k];
    const double gap = std::max(0.0, std::max(below, above));
    const double reach = std::max(std::fabs(p[k] - b.lo[k]), std::fabs(p[k] - b.hi[k]));
    n2 += gap * gap;
    f2 += reach * reach;
  }
  nearest = std::sqrt(n2);
  farthest = std::sqrt(f2);
}

void disc_distances(double radius, double zlo, double zhi, double x, double y, double z,
                    double& nearest, double& farthest) {
  const double rho = std::hypot(x, y);
  const double gap = std::max(0.0, rho - radius), reach = rho + radius;
  const double below = zlo - z, above = z - zhi;
  const double zgap = std::max(0.0, std::max(below, above));
  const double zreach = std::max(std::fabs(z - zlo), std::fabs(z - zhi));
  nearest = std::sqrt(gap * gap + zgap * zgap);
  farthest = std::sqrt(reach * reach + zreach * zreach);
}

double peak_magnitude(const double* h, std::size_t n) {
  double peak = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const double m = std::fabs(h[k]);
    if (!(m <= peak)) peak = m;
  }
  return peak;
}

std::vector<std::pair<double, double>> Surface::centres() const {
  std::vector<std::pair<double, double>> out;
  Scratch scratch;
  visit(scratch, [&out](const RowCells& row) {
    for (std::size_t k = 0; k < row.n; ++k)
      out.emplace_back(row.xs[k], row.ycell ? row.ycell[k] : row.ys);
    return true;
  });
  return out;
}

// --- The cell loop.

namespace {

// The lanes of the scalar loop: one double.
struct ScalarLanes {
  using V = double;
  static double set(double x) { return x; }
  static double load(const double* p) { return *p; }
  static double sqrt(double x) { return std::sqrt(x); }
  static double neg(double x) { return -x; }
  static double abs(double x) { return std::fabs(x); }
  static double max(double a, double b) { return a > b ? a : b; }
  static double min(double a, double b) { return a < b ? a : b; }
  static bool less(double a, double b) { return a < b; }
  static bool less_equal(double a, double b) { return a <= b; }
  static bool either(bool a, bool b) { return a || b; }
  static double pick(bool m, double yes, double no) { return m ? yes : no; }
};

// An attenuated cell gathered into its band's histogram row (cell_form.h).
void gather_cell(AttCells& a, double r, std::int32_t it, double amp) {
  double b = std::floor((r - a.r_lo) * a.inv_w);
  b = b > 0 ? b : 0;
  b = b < a.last ? b : a.last;
  if (b < a.pass_lo || b >= a.pass_hi) return;
  const double s = (r - (a.first + b * a.w)) * a.inv_h;
  const double size = std::fabs(s);
  if (size > a.smax) a.smax = size;
  const auto band = static_cast<std::size_t>(b - a.pass_lo);
  const std::size_t R = 4 * static_cast<std::size_t>(a.vectors);
  if (it < a.wlo[band] || it >= a.whi[band]) a.grow(a, band, it);
  double* row = a.rows[band] + static_cast<std::size_t>(it - a.wlo[band]) * R;
  if (it < a.lo[band]) a.lo[band] = it;
  if (it > a.hi[band]) a.hi[band] = it;
  const double s2 = s * s, s3 = s2 * s, s4 = s2 * s2;
  double q[4] = {1.0 * amp, s * amp, s2 * amp, s3 * amp};
  for (std::size_t v = 0; v < R / 4; ++v) {
    if (v > 0)
      for (double& t : q) t = t * s4;
    for (std::size_t l = 0; l < 4; ++l) {
      const std::size_t k = 4 * v + l;
      row[k] = row[k] + (k + 1 == R ? std::fabs(amp) : q[l]);
    }
  }
}

// A cell whose rounded sample index is t: adds its amplitude (or pulse) when in bounds, else
// reports it; returns 0 or the report's result and sets stop at the stopping levels.
inline std::int32_t land(const CellRow& c, double r, double t, double amp, bool& stop) {
  if (t >= 0 && t < c.nt) {  // false for NaN
    const auto it = static_cast<std::int32_t>(t);
    if (c.alpha == 0) {
      c.h[it] += amp;
      if (it < *c.lo) *c.lo = it;
      if (it >= *c.hi) *c.hi = it + 1;
      return 0;
    }
    *c.lo = 0;
    *c.hi = c.nt;
    if (c.second_order)
      c.att->get(c.nt).add_col(c.alpha, r, it, c.dt, c.cp, c.h, amp, 0);
    else
      c.att->get(c.nt).add(c.alpha, r, it, c.dt, c.h, amp);
    return 0;
  }
  const std::int32_t offset = out_of_bounds_offset(sample_index(t), c.nt);
  const std::int32_t res = report_out_of_bounds("SIR out of bounds", offset, c.level);
  if (c.level == ERR_STOP || c.level == ERR_PARALLEL_STOP) stop = true;
  return res;
}

// land() for a cell gathered into the point's spectrum (c.spectrum).
inline std::int32_t land_gathered(const CellRow& c, double r, double t, double amp, bool& stop) {
  if (!(t >= 0 && t < c.nt)) return land(c, r, t, amp, stop);
  gather_cell(*c.spectrum, r, static_cast<std::int32_t>(t), amp);
  return 0;
}

// Footprints over at least this many samples look at the interrupt flag once they have landed.
constexpr std::int32_t FOOTPRINT_POLL = 4096;

// A cell of the footprint model (footprint_cell): time t0 (samples), spreads A >= B (samples),
// amplitude amp. Sample i, the mean over i - 1/2 .. i + 1/2, receives the share of the footprint
// in that interval. A footprint of less than 2^-100 samples, or not a number, lands whole at the
// rounded t0, as in the point model; so does one too narrow to move its ends off t0 when t0 is a
// sample's edge (its first sample then comes after its last). A cell is reported when any part of its footprint lies
// outside the column, with the offset of its farthest sample outside; the ignore and warn
// levels keep the shares inside.
template <bool Gathered>
std::int32_t land_footprint(const CellRow& c, double r, double t0, double A, double B, double amp,
                            bool& stop) {
  const double W = A + B;
  if (!(W > 0x1p-100) || !std::isfinite(W)) {
    const double t = sample_round(t0);
    return Gathered ? land_gathered(c, r, t, amp, stop) : land(c, r, t, amp, stop);
  }
  const double start = t0 - W * 0.5;
  const double first = std::floor(start + 0.5), last = std::ceil((t0 + W * 0.5) - 0.5);
  if (first > last) {
    const double t = sample_round(t0);
    return Gathered ? land_gathered(c, r, t, amp, stop) : land(c, r, t, amp, stop);
  }
  std::int32_t result = 0;
  if (!(first >= 0 && last < c.nt)) {
    const double outside = first < 0 ? first : last;
    const std::int32_t offset = out_of_bounds_offset(sample_index(outside), c.nt);
    result = report_out_of_bounds("SIR out of bounds", offset, c.level);
    if (c.level == ERR_STOP || c.level == ERR_PARALLEL_STOP) {
      stop = true;
      return result;
    }
    // A column of no samples (nt <= 0) holds no share either.
    if (!(last >= 0 && first < c.nt) || c.nt <= 0) return result;
  }
  double ia, iab;
  if (A <= 0x1p100) {
    footprint_reciprocals<ScalarLanes>(A, B, ia, iab);
  } else {
    ia = 1 / A;
    iab = 1 / ((2 * A) * B);
  }
  const auto below_edge = [&](double edge) {
    return share_below<ScalarLanes>(edge - start, A, B, W, ia, iab);
  };
  // The samples inside the column; the share below the first one's lower edge.
  const double lo = first > 0 ? first : 0, hi = last < c.nt - 1 ? last : c.nt - 1;
  double below = below_edge(lo - 0.5);
  const auto i0 = static_cast<std::int32_t>(lo), i1 = static_cast<std::int32_t>(hi);
  for (std::int32_t i = i0; i <= i1; ++i) {
    const double upto = i == last ? 1.0 : below_edge(static_cast<double>(i) + 0.5);
    const double share = (upto - below) * amp;
    below = upto;
    if (Gathered) {
      gather_cell(*c.spectrum, r, i, share);
    } else if (c.alpha == 0) {
      c.h[i] += share;
    } else {
      if (c.second_order)
        c.att->get(c.nt).add_col(c.alpha, r, i, c.dt, c.cp, c.h, share, 0);
      else
        c.att->get(c.nt).add(c.alpha, r, i, c.dt, c.h, share);
      // Each share's pulse costs a transform of nt samples: look at the interrupt flag after
      // each (the pulses added so far still count for the span).
      if (interrupted()) {
        stop = true;
        break;
      }
    }
  }
  if (c.alpha == 0 || Gathered) {
    if (i0 < *c.lo) *c.lo = i0;
    if (i1 >= *c.hi) *c.hi = i1 + 1;
  } else {
    *c.lo = 0;
    *c.hi = c.nt;
  }
  // A footprint over many samples (cells large beside the sampling) takes time of its own: the
  // rows look at the interrupt flag only between rows.
  if (i1 - i0 >= FOOTPRINT_POLL && interrupted()) stop = true;
  return result;
}

// The reference: every cell in order, exactly as the model reads; the attenuated cells gathered
// (Gathered) or each adding its pulse; each cell at one sample or spread over its footprint.
template <CellForm Form, bool Gathered, bool Footprint = false>
std::int32_t row_scalar(const CellRow& c, const RowCells& row, std::size_t k0, std::size_t n,
                        bool& stop) {
  std::int32_t result = 0;
  for (std::size_t k = k0; k < k0 + n; ++k) {
    double r, amp;
    std::int32_t res;
    if constexpr (Footprint) {
      double t0, A, B;
      footprint_cell<ScalarLanes, Form>(c, row, k, r, amp, t0, A, B);
      res = land_footprint<Gathered>(c, r, t0, A, B, amp, stop);
    } else {
      cell_lanes<ScalarLanes, Form>(c, row, k, r, amp);
      double u = r * 1000 / c.cp - c.delay;
      u = u + (Form == CellForm::FlatDelayed ? row.tau[k] : c.shift);
      const double t = sample_round(u / c.dt);
      res = Gathered ? land_gathered(c, r, t, amp, stop) : land(c, r, t, amp, stop);
    }
    if (res != 0) result = res;
    if (stop) return result;
    // An attenuated pulse costs a transform of nt samples: look at the interrupt flag after each.
    if (!Gathered && c.alpha != 0 && interrupted()) {
      stop = true;
      return result;
    }
  }
  return result;
}

// The gathered rows, out of line: the unattenuated loops keep their code as it was.
template <bool Gathered>
__attribute__((noinline)) std::int32_t rows_scalar(const CellRow& c, const RowCells& row,
                                                   std::size_t k0, std::size_t n, CellForm form,
                                                   bool& stop) {
  switch (form) {
    case CellForm::Flat:
      return row_scalar<CellForm::Flat, Gathered>(c, row, k0, n, stop);
    case CellForm::FlatDelayed:
      return row_scalar<CellForm::FlatDelayed, Gathered>(c, row, k0, n, stop);
    case CellForm::CapConcave:
      return row_scalar<CellForm::CapConcave, Gathered>(c, row, k0, n, stop);
    case CellForm::CapConvex:
      return row_scalar<CellForm::CapConvex, Gathered>(c, row, k0, n, stop);
    case CellForm::ArcConcave:
      return row_scalar<CellForm::ArcConcave, Gathered>(c, row, k0, n, stop);
    case CellForm::ArcConvex:
      return row_scalar<CellForm::ArcConvex, Gathered>(c, row, k0, n, stop);
  }
  return 0;
}

// The footprint rows, out of line as well.
template <bool Gathered>
__attribute__((noinline)) std::int32_t rows_footprint(const CellRow& c, const RowCells& row,
                                                      std::size_t k0, std::size_t n, CellForm form,
                                                      bool& stop) {
  switch (form) {
    case CellForm::Flat:
      return row_scalar<CellForm::Flat, Gathered, true>(c, row, k0, n, stop);
    case CellForm::FlatDelayed:
      return row_scalar<CellForm::FlatDelayed, Gathered, true>(c, row, k0, n, stop);
    case CellForm::CapConcave:
      return row_scalar<CellForm::CapConcave, Gathered, true>(c, row, k0, n, stop);
    case CellForm::CapConvex:
      return row_scalar<CellForm::CapConvex, Gathered, true>(c, row, k0, n, stop);
    case CellForm::ArcConcave:
      return row_scalar<CellForm::ArcConcave, Gathered, true>(c, row, k0, n, stop);
    case CellForm::ArcConvex:
      return row_scalar<CellForm::ArcConvex, Gathered, true>(c, row, k0, n, stop);
  }
  return 0;
}

}  // namespace

std::int32_t cell_row_scalar(const CellRow& c, const RowCells& row, std::size_t k0, std::size_t n,
                             CellForm form, bool& stop) {
  if (c.footprint)
    return c.spectrum ? rows_footprint<true>(c, row, k0, n, form, stop)
                      : rows_footprint<false>(c, row, k0, n, form, stop);
  if (c.spectrum) return rows_scalar<true>(c, row, k0, n, form, stop);
  switch (form) {
    case CellForm::Flat:
      return row_scalar<CellForm::Flat, false>(c, row, k0, n, stop);
    case CellForm::FlatDelayed:
      return row_scalar<CellForm::FlatDelayed, false>(c, row, k0, n, stop);
    case CellForm::CapConcave:
      return row_scalar<CellForm::CapConcave, false>(c, row, k0, n, stop);
    case CellForm::CapConvex:
      return row_scalar<CellForm::CapConvex, false>(c, row, k0, n, stop);
    case CellForm::ArcConcave:
      return row_scalar<CellForm::ArcConcave, false>(c, row, k0, n, stop);
    case CellForm::ArcConvex:
      return row_scalar<CellForm::ArcConvex, false>(c, row, k0, n, stop);
  }
  return 0;
}

std::int32_t cell_row(const CellRow& c, const RowCells& row, CellForm form, Isa isa, bool& stop) {
#ifdef VEMBA_X86
  if (isa == Isa::Avx2 && c.footprint) {
    if (c.alpha == 0) return cell_row_footprint_avx2(c, row, form, stop);
  } else if (isa == Isa::Avx2) {
    if (c.alpha == 0) return cell_row_avx2(c, row, form, stop);
    if (c.spectrum) return cell_row_att_avx2(c, row, form, stop);
  }
#else
  (void)isa;
#endif
  return cell_row_scalar(c, row, 0, row.n, form, stop);
}

// --- The kernel.

namespace {

std::shared_ptr<AttModelOnce> att_model_of(const CellMedium& m) {
  if (m.alpha == 0 || m.nt < 1 || m.att_path != AttPath::Gathered) return nullptr;
  return std::make_shared<AttModelOnce>(m.alpha, m.dt, m.nt, m.att_budget);
}

}  // namespace

CellKernel::CellKernel(std::shared_ptr<const Surface> surface, const CellMedium& m, Isa isa)
    : surface_(std::move(surface)),
      m_(m),
      isa_(isa),
      two_pi_(2 * (4 * std::atan(1.0))),
      model_(att_model_of(m)),
      spectrum_(model_, isa) {
  if (model_ && surface_) box_ = surface_box(surface_->layout());
}

std::int32_t CellKernel::gathered_point(double x, double y, double z, double delay, double* h,
                                        std::int32_t level) {
  return gather_checked(box_, x, y, z, h, level, [&](std::int32_t lvl) {
    return element(*surface_, x, y, z, delay, 0, m_.strength, h, lvl);
  });
}

// The exact samples in an attenuating medium. The contents of a sample spread over the path
// lengths of its interval, and the attenuation varies over them: each sample's interval (within
// the surface's nearest and farthest distances) is cut into EXACT_PARTS equal parts, and each
// part's contents, the difference of K over it, is attenuated as one cell at the middle of its
// path lengths, gathered into the point's spectrum or added as a pulse at the sample. The error
// of the attenuation falls as 1 / EXACT_PARTS^2 (measured against fine cells). A line's SIR
// rises as 1 / sqrt(L - d) from its nearest distance d, where its contents are uniform in
// w = sqrt(L^2 - d^2): its parts are cut at equal steps in w as well.
constexpr int EXACT_PARTS = 8;

std::int32_t CellKernel::exact_attenuated(const SurfaceLayout& s, double x, double y, double z,
                                          double delay, double shift, double per_area, double* h,
                                          std::int32_t level, Span& span) {
  const std::int32_t nt = m_.nt;
  // The samples reached, and the reports, as the lossless model has them.
  std::int32_t lo, hi;
  bool stop = false;
  const std::int32_t result =
      exact_reached(s, x, y, z, delay, shift, m_.cp, m_.dt, nt, level, lo, hi, stop);
  if (stop || lo > hi) return result;
  const double px = x - s.cx, py = y - s.cy, pz = z - s.cz;
  const SurfaceSir sir(s, px, py, pz);
  double near, far;
  exact_reach(s, px, py, pz, near, far);
  const bool graded = s.outline == Outline::Line;
  const auto w_of = [&](double L) { return std::sqrt(std::max((L - near) * (L + near), 0.0)); };
  const auto L_of = [&](double w) { return std::hypot(w, near); };
  const double c = m_.cp / 1000, scale = per_area / m_.dt;
  for (std::int32_t k = lo; k <= hi && !stop; ++k) {
    const double a = (delay + (k - 0.5) * m_.dt) - shift, b = (delay + (k + 0.5) * m_.dt) - shift;
    const double La = std::clamp(c * a, near, far), Lb = std::clamp(c * b, near, far);
    if (!(Lb > La)) continue;
    // The parts' ends: equal steps in L, and for a line equal steps in w as well.
    double ends[2 * EXACT_PARTS + 1];
    int n = 0;
    ends[n++] = La;
    for (int q = 1; q < EXACT_PARTS; ++q) ends[n++] = La + (Lb - La) * q / EXACT_PARTS;
    if (graded) {
      const double wa = w_of(La), wb = w_of(Lb);
      for (int q = 1; q < EXACT_PARTS; ++q) ends[n++] = L_of(wa + (wb - wa) * q / EXACT_PARTS);
      std::sort(ends + 1, ends + n);
    }
    ends[n++] = Lb;
    for (int q = 0; q + 1 < n; ++q) {
      const double L1 = ends[q], L2 = std::max(ends[q + 1], L1);
      const double value = sir.dK(L1, L2) * scale, r = 0.5 * (L1 + L2);
      if (value == 0) continue;
      if (gathering_) {
        gather_cell(*gathering_, r, k, value);
      } else {
        if (m_.second_order)
          att_.get(nt).add_col(m_.alpha, r, k, m_.dt, m_.cp, h, value, 0);
        else
          att_.get(nt).add(m_.alpha, r, k, m_.dt, h, value);
        // A pulse costs a transform of nt samples: look at the interrupt flag after each.
        if (interrupted()) stop = true;
      }
    }
    // Gathered, a sample costs its parts' quadratures: the flag every 256 samples.
    if (gathering_ && (k & 255) == 255 && interrupted()) stop = true;
  }
  if (gathering_) {
    span.lo = std::min(span.lo, lo);
    span.hi = std::max(span.hi, hi + 1);
  } else {
    span.lo = 0;
    span.hi = nt;
  }
  return result;
}

std::int32_t CellKernel::element(const Surface& surface, double x, double y, double z, double delay,
                                 double shift, double strength, double* h, std::int32_t level,
                                 Span* span) {
  Span own{m_.nt, 0};
  if (!span) {
    if (m_.nt > 0) std::memset(h, 0, sizeof(double) * static_cast<std::size_t>(m_.nt));
    span = &own;
  }
  const SurfaceLayout& s = surface.layout();
  // The exact means are those of intervals forward in time and of waves going out: a DT or a
  // CP that is not positive (which the cells accept) takes the footprint model.
  if (m_.cells == CellModel::Exact && exact_surface(s) && m_.dt > 0 && m_.cp > 0) {
    // The strength is the cells' (their area, the velocity, the weight): per unit area for the
    // closed form (per unit length of its strip for a line).
    const double area = s.outline == Outline::Line ? s.dx : s.dx * s.dy;
    if (m_.alpha == 0) {
      bool stop = false;
      return exact_element(s, x, y, z, delay, shift, strength / area, m_.cp, m_.dt, m_.nt, h,
                           level, *span, stop);
    }
    return exact_attenuated(s, x, y, z, delay, shift, strength / area, h, level, *span);
  }
  const double z2 = (z - s.cz) * (z - s.cz);
  CellForm form = surface.delayed() ? CellForm::FlatDelayed : CellForm::Flat;
  CellRow c{};
  c.x = x;
  c.y = y;
  c.z2 = z2;
  c.z_first = s.z_before_y;
  c.delay = delay;
  c.shift = shift;
  c.zo = z;
  c.radius = s.curvature;
  c.cp = m_.cp;
  c.dt = m_.dt;
  c.strength = strength;
  c.v = m_.v;
  c.two_pi = two_pi_;
  c.alpha = m_.alpha;
  c.nt = m_.nt;
  c.h = h;
  c.level = level;
  c.att = &att_;
  c.second_order = m_.second_order;
  c.spectrum = m_.alpha != 0 ? gathering_ : nullptr;
  c.lo = &span->lo;
  c.hi = &span->hi;
  // A surface without an exact form takes the footprint model under "exact".
  c.footprint = m_.cells != CellModel::Point;
  const double side_v = s.outline == Outline::Line ? 0 : s.outline == Outline::Arc ? s.dphi : s.dy;
  c.ms = 1000 / c.cp;
  c.su = s.dx / c.dt;
  c.sv = side_v / c.dt;
  // 2 pi dt overflows for dt above about 2.9e307, and would make every amplitude 0.
  c.amp_unit = 1000 / (two_pi_ * c.dt);
  if (c.amp_unit == 0 && std::isfinite(c.dt)) c.amp_unit = (1000 / two_pi_) / c.dt;
  c.inv_cp = 1 / c.cp;
  c.inv_dt = 1 / c.dt;
  const auto normal = [](double v) { return std::fabs(v) > 0x1p-300 && std::fabs(v) < 0x1p300; };
  c.quick =
      normal(c.cp) && normal(c.dt) && std::fabs(c.delay) < 0x1p300 && std::fabs(c.shift) < 0x1p300;
  if (s.lift != Lift::Flat) {
    const bool up = s.lift == Lift::Concave;
    const bool cap = s.outline == Outline::Disc;
    form = cap ? (up ? CellForm::CapConcave : CellForm::CapConvex)
               : (up ? CellForm::ArcConcave : CellForm::ArcConvex);
    // Below the rim of a concave surface, a point farther from the axis than the surface at its
    // depth sees none of it. The rim of a cap (aperture radius half_x) or a cylinder (half width
    // half_y) lies at R - sqrt(R^2 - half^2).
    const double R = s.curvature, half = cap ? s.half_x : s.half_y;
    const double edge = R - std::sqrt(R * R - half * half);
    c.shadow = up && z <= edge && std::sqrt(x * x + y * y) > std::sqrt((2 * R - z) * z);
  }
  std::int32_t result = 0;
  bool stop = false;
  surface.visit(scratch_, [&](const RowCells& row) {
    if (row.ycell) {
      // The cells carry their rows.
      const std::int32_t res = cell_row(c, row, form, isa_, stop);
      if (res != 0) result = res;
      return !stop && !interrupted();
    }
    const double dy = y - row.ys;
    const double dy2 = dy * dy;
    if (form == CellForm::Flat || form == CellForm::FlatDelayed) {
      c.k1 = s.z_before_y ? z2 : dy2;
      c.k2 = s.z_before_y ? dy2 : z2;
    } else {
      const double dz = z - row.zs;
      c.k1 = dy2;
      c.k2 = dz * dz;
      c.g1 = dy * row.ys;
      c.g3 = (form == CellForm::ArcConcave ? row.zs - s.curvature : row.zs + s.curvature) * dz;
    }
    const std::int32_t res = cell_row(c, row, form, isa_, stop);
    if (res != 0) result = res;
    return !stop && !interrupted();
  });
  return result;
}

}  // namespace vemba
