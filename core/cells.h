// The cells of a discretised surface and the one loop that adds them into a SIR column.
//
// A surface is rows of cells: row j at y = ys_j, its cells at x = xs_k. Flat surfaces lie in
// z = 0; a cylinder's rows lie at a height z_j of their own, and a spherical cap's cells at
// heights z_k of their own. A cell at distance r (mm) from the observation point (x, y, z),
//   flat       r = sqrt(((x - xs)^2 + (y - ys)^2) + z^2),  or, with z_before_y,
//              r = sqrt(((x - xs)^2 + z^2) + (y - ys)^2),
//   cylinder   r = sqrt(((x - xs)^2 + (y - ys)^2) + (z - z_j)^2),
//   cap        r = sqrt(((x - xs)^2 + (y - ys)^2) + (z - z_k)^2),
// lands at sample it = round(((r * 1000 / cp - delay) + tau) / dt) (ties to even), tau being the
// cell's own extra delay in us (the focusing delay; surfaces without one leave the term out), and
// adds there
//   A = n / (2 pi r) / dt * 1000,
// n being the flat cells' strength (dx * dy) * v, a cap cell's area times v, or a cylinder
// cell's strength ((R * dx) * dphi) * v times its visibility (1 or 0); with alpha != 0 it adds an
// attenuated pulse of area A arriving at it instead. A curved surface hides the cells that face
// away from the point (their area or visibility is 0). A cell outside 0 .. nt - 1 is reported
// ("SIR out of bounds") per the error level.
//
// The loop has a plain scalar form, the reference, and a vector form chosen at run time that
// gives its bits exactly: the per-cell formulas are written once (cell_form.h) for both, in the
// same order of operations, without fused multiply-adds; the time index, the rounding and the
// reports, in the same order, are the scalar ones too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "att_gather.h"
#include "atten.h"
#include "cell_form.h"
#include "cell_model.h"
#include "frame.h"
#include "isa.h"

namespace vemba {

// How the centres along an axis are formed, with h the half extent and d the step.
enum class Steps {
  Added,    // c = -h + d/2, then c = c + d while c <= h (rounding accumulates)
  Counted,  // c_k = (k * d - h) + d/2 from its own counter k while c_k <= h
};

// The outline of the surface seen along z.
enum class Outline {
  Rectangle,  // rows while ys <= half_y, each row's cells while xs <= half_x
  Disc,       // radius half_x: rows while ys <= R, the row at ys while xs <= sqrt(R^2 - ys^2)
  Line,       // one row at ys = 0, cells while xs <= half_x
  Arc,        // rows at the angles phi = -phimax + dphi/2, then phi + dphi while phi <= phimax
              // (repeated addition), at ys = curvature * sin(phi); cells as the rectangle's
};

// The heights of a curved surface, with R the curvature radius and rho^2 = x^2 + y^2 (cap) or
// y^2 (cylinder): z = R - sqrt(R^2 - rho^2) (concave, the centre of curvature in front of it),
// z = -(R - sqrt(R^2 - rho^2)) (convex, behind it).
enum class Lift { Flat, Concave, Convex };

struct SurfaceLayout {
  Outline outline = Outline::Rectangle;
  Steps steps = Steps::Added;  // Disc, Line and Arc take Added only
  double half_x = 0, half_y = 0;
  double dx = 0, dy = 0;
  bool z_before_y = false;
  // The cells' extra delay: focus_delay(focus, F, xs, ys, ref_x, ref_y, ref_r, cp, tau), or none
  // for FOCUS_OFF.
  std::int32_t focus = 1;
  double F = 0, ref_x = 0, ref_y = 0, ref_r = 0, cp = 0;
  // The footprint model also needs the delays' gradient over the cells (tau_x, tau_y).
  bool gradients = false;
  // Curved surfaces: a Disc outline lifted onto a spherical cap (heights and areas per cell), an
  // Arc outline onto a cylinder (heights per row).
  Lift lift = Lift::Flat;
  double curvature = 0;         // Rcurv of the cap, R of the cylinder
  double phimax = 0, dphi = 0;  // the Arc's half opening angle and angular step, radians
  // The centre of an array element (Added steps): a rectangle's or a disc's rows then run from
  // (cy - h) + dy/2 while ys <= cy + h and its cells from (cx - h) + dx/2 while xs <= cx + h; a
  // flat element lies in z = cz, a cylinder element's heights are (cz + R) - sqrt(R^2 - y^2).
  double cx = 0, cy = 0, cz = 0;
};

// Cell positions, delays, heights and areas of one surface, made once per call and shared by
// every worker. Surfaces up to table_cells stored values are tabulated; larger ones are formed
// afresh, a chunk at a time, for every point.
class Surface {
 public:
  static constexpr std::size_t CHUNK = 4096;  // cells between two looks at the interrupt flag
  static constexpr std::size_t TABLE_CELLS = std::size_t(1) << 22;

  explicit Surface(const SurfaceLayout& s, std::size_t table_cells = TABLE_CELLS);

  const SurfaceLayout& layout() const { return s_; }
  bool tabulated() const { return tabulated_; }
  bool flattened() const { return flat_; }
  bool delayed() const { return s_.focus != 1; }
  bool graded() const { return delayed() && s_.gradients; }
  bool capped() const { return s_.lift != Lift::Flat && s_.outline == Outline::Disc; }

  // More centres along an extent than steps can count or add up to (over 2^50): the cell loops
  // might never end.
  static bool too_fine(double extent, double step);

  // Per-worker buffers for surfaces that are not tabulated.
  struct Scratch {
    Scratch() = default;
    Scratch(const Scratch&) {}
    Scratch& operator=(const Scratch&) = delete;
    std::vector<double> xs, tau, tau_x, tau_y, z, area;
  };

  // Calls visit(row) for the cells in order, at most CHUNK at a time, and at least once for
  // every row (an empty row with n = 0); stops when visit returns false.
  template <class Visit>
  void visit(Scratch& scratch, Visit&& visit) const;

  // Every cell's (xs, ys), in order: for tests on small surfaces.
  std::vector<std::pair<double, double>> centres() const;

 private:
  struct Row {
    double ys, zs;
    double phi;  // Arc rows
    std::int64_t j;
    bool valid;
  };
  struct Cells {
    double x;            // next centre (Added)
    double limit, half;  // the last centre allowed; the row's half extent
    std::int64_t k;      // next counter (Counted)
    bool done;
  };
  Row first_row() const;
  void next_row(Row& r) const;
  void place_row(Row& r) const;
  Cells first_cell(const Row& r) const;
  std::size_t fill(Cells& c, double* xs, std::size_t max) const;
  void delays(double ys, const double* xs, double* tau, std::size_t n) const;
  void gradients(double ys, const double* xs, double* tau_x, double* tau_y, std::size_t n) const;
  void lift_cells(double ys, const double* xs, double* z, double* area, std::size_t n) const;
  bool tabulate(std::size_t table_cells);

  struct TableRow {
    double ys, zs;
    std::size_t xs, cell, n;  // offsets into xs_ and into tau_, z_ and area_; cell count
  };
  void flatten(std::size_t table_cells);

  SurfaceLayout s_;
  bool tabulated_ = false;
  bool flat_ = false;  // the table's rows are chunks of cells that carry their own rows
  std::vector<TableRow> rows_;
  std::vector<double> xs_, tau_, tau_x_, tau_y_, z_, area_, ycell_, zcell_;
};

// A box holding cell centres (mm): lo[axis] .. hi[axis] for x, y and z.
struct Box {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
};
// A box holding every cell centre of the surface, from its outline, steps and heights.
Box surface_box(const SurfaceLayout& s);
Box join(const Box& a, const Box& b);
// The distances from (x, y, z) to the nearest and to the farthest point of the box.
void box_distances(const Box& b, double x, double y, double z, double& nearest, double& farthest);
// The same for a disc of the given radius about the z axis, lying anywhere between the heights
// zlo and zhi (a flat disc: zlo = zhi).
void disc_distances(double radius, double zlo, double zhi, double x, double y, double z,
                    double& nearest, double& farthest);

// How attenuated cells are added: gathered into one spectrum per column (att_gather.h), or as
// one pulse per cell (the model as written, cell by cell: the reference of tests and benchmarks).
enum class AttPath { Gathered, Pulses };

// Bytes of attenuation histograms a worker may hold (att_gather.h).
constexpr std::size_t ATT_BUDGET = std::size_t(16) << 20;

// What every cell of a call shares besides the surface.
struct CellMedium {
  double dt;
  std::int32_t nt;
  double v, cp, alpha;
  double strength;            // flat cells: (dx * dy) * v; cylinder cells: ((R * dx) * dphi) * v
  bool second_order = false;  // attenuated pulses with the bins formed in the second order
  AttPath att_path = AttPath::Gathered;
  std::size_t att_budget = ATT_BUDGET;  // bytes of histograms per worker
  CellModel cells = CellModel::Point;
};

// The per-point kernel of a discretised surface. Copies share the surface and have scratch of
// their own. The surface may be null when only element() with a surface of its own is called.
class CellKernel {
 public:
  CellKernel(std::shared_ptr<const Surface> surface, const CellMedium& m, Isa isa = best_isa());

  // Clears h (nt samples) and adds every cell's contribution for the point (x, y, z); returns 0
  // or level (the level of its last out-of-bounds report). Returns early, with a partial column,
  // when the call is interrupted.
  std::int32_t operator()(double x, double y, double z, double delay, double* h,
                          std::int32_t level) {
    if (!model_) return element(*surface_, x, y, z, delay, 0, m_.strength, h, level);
    return gathered_point(x, y, z, delay, h, level);
  }
  // The samples an element wrote: lo .. hi - 1 (empty when hi <= lo).
  struct Span {
    std::int32_t lo, hi;
  };
  // The same for an array element, the surface given: every cell's time also has the element's
  // delay shift (us) added, and its strength is the element's (cell area times v times weight).
  // With a span, h is taken to be zero already and is not cleared; the span grows to cover the
  // samples written.
  std::int32_t element(const Surface& surface, double x, double y, double z, double delay,
                       double shift, double strength, double* h, std::int32_t level,
                       Span* span = nullptr);

  const Surface& surface() const { return *surface_; }

  // Attenuated cells are gathered per column (the medium's path, alpha != 0 and nt >= 1).
  bool spectral() const { return model_ != nullptr; }

  // The attenuated cells that cells(level) adds through element() (every cell of one column,
  // whose centres the box holds), gathered as one spectrum and added into h (nt samples, cleared
  // first); cells run once per pass of the bands, reporting cells out of bounds in the first
  // pass only. terms, when above 0, is the term count instead of the one tol asks for.
  struct Gathered {
    std::int32_t result;  // what cells returned in the first pass
    double bound;         // the truncation bound of every sample added
    double mass;          // the sum of |A| times the bands' largest attenuation factor
    bool stopped;         // stopped, or interrupted: h is not complete
  };
  template <class Cells>
  Gathered gather(const Box& box, double x, double y, double z, double* h, std::int32_t level,
                  double tol, int terms, Cells&& cells);
  // gather() with the tolerance that keeps a column of amplitudes of one sign within 1e-10 of
  // its largest sample; when the bound formed afterwards is above half that for the column as it
  // came out (amplitudes of both signs), the cells run once more (reporting nothing) with the
  // terms that bring it to a quarter, as far as the terms go. Returns cells' result.
  template <class Cells>
  std::int32_t gather_checked(const Box& box, double x, double y, double z, double* h,
                              std::int32_t level, Cells&& cells);
  // The bound of the last column gather_checked() made.
  double last_bound() const { return bound_; }

 private:
  std::int32_t gathered_point(double x, double y, double z, double delay, double* h,
                              std::int32_t level);
  std::int32_t exact_attenuated(const SurfaceLayout& s, double x, double y, double z,
                                double delay, double shift, double per_area, double* h,
                                std::int32_t level, Span& span);
  std::shared_ptr<const Surface> surface_;
  CellMedium m_;
  Isa isa_;
  double two_pi_;
  Surface::Scratch scratch_;
  AttScratch att_;
  std::shared_ptr<AttModelOnce> model_;
  Box box_;  // the surface's, for spectral columns
  AttGather spectrum_;
  AttCells* gathering_ = nullptr;  // where element() sends attenuated cells while gathering
  double bound_ = 0;
};

// Adds the cells of row into c.h; returns 0 or the result of the last report, and sets stop at
// the stopping levels or when interrupted during an attenuated row.
std::int32_t cell_row(const CellRow& c, const RowCells& row, CellForm form, Isa isa, bool& stop);

// The largest magnitude of the n samples of h (0 for none; not a number when one is not).
double peak_magnitude(const double* h, std::size_t n);

template <class Cells>
CellKernel::Gathered CellKernel::gather(const Box& box, double x, double y, double z, double* h,
                                        std::int32_t level, double tol, int terms, Cells&& cells) {
  std::memset(h, 0, sizeof(double) * static_cast<std::size_t>(m_.nt));
  double nearest, farthest;
  box_distances(box, x, y, z, nearest, farthest);
  const int passes = spectrum_.plan(nearest, farthest, tol, terms);
  Gathered g{0, 0, 0, false};
  for (int p = 0; p < passes; ++p) {
    struct Hold {
      AttCells*& at;
      ~Hold() { at = nullptr; }
    } hold{gathering_ = spectrum_.start(p)};
    const std::int32_t res = cells(p == 0 ? level : ERR_IGNORE);
    if (p == 0) g.result = res;
    if (res == ERR_PARALLEL_STOP || res == ERR_STOP || interrupted() || !spectrum_.transform()) {
      g.stopped = true;
      return g;
    }
  }
  g.bound = spectrum_.finish(h);
  g.mass = spectrum_.mass();
  return g;
}

template <class Cells>
std::int32_t CellKernel::gather_checked(const Box& box, double x, double y, double z, double* h,
                                        std::int32_t level, Cells&& cells) {
  const Gathered g = gather(box, x, y, z, h, level, att_first_tolerance(m_.nt), 0, cells);
  bound_ = g.bound;
  if (g.stopped) return g.result;
  const double peak = peak_magnitude(h, static_cast<std::size_t>(m_.nt));
  if (g.bound > 0.5e-10 * peak) {
    const int terms = spectrum_.terms_for(0.25e-10 * peak / g.mass);
    if (terms > spectrum_.terms())
      bound_ = gather(box, x, y, z, h, ERR_IGNORE, 0, terms, cells).bound;
  }
  return g.result;
}

template <class Visit>
void Surface::visit(Scratch& scratch, Visit&& visit) const {
  if (tabulated_) {
    for (const TableRow& r : rows_) {
      std::size_t k = 0;
      do {
        const std::size_t n = r.n - k < CHUNK ? r.n - k : CHUNK;
        const std::size_t at = r.cell + k;
        RowCells row{r.ys,
                     r.zs,
                     n ? xs_.data() + r.xs + k : nullptr,
                     delayed() && n ? tau_.data() + at : nullptr,
                     capped() && n ? z_.data() + at : nullptr,
                     capped() && n ? area_.data() + at : nullptr,
                     flat_ && n ? ycell_.data() + at : nullptr,
                     flat_ && n && !zcell_.empty() ? zcell_.data() + at : nullptr,
                     n};
        if (graded() && n) {
          row.tau_x = tau_x_.data() + at;
          row.tau_y = tau_y_.data() + at;
        }
        if (!visit(row)) return;
        k += n;
      } while (k < r.n);
    }
    return;
  }
  scratch.xs.resize(CHUNK);
  if (delayed()) scratch.tau.resize(CHUNK);
  if (graded()) {
    scratch.tau_x.resize(CHUNK);
    scratch.tau_y.resize(CHUNK);
  }
  if (capped()) {
    scratch.z.resize(CHUNK);
    scratch.area.resize(CHUNK);
  }
  for (Row r = first_row(); r.valid; next_row(r)) {
    Cells c = first_cell(r);
    do {
      RowCells row{r.ys, r.zs, scratch.xs.data(), nullptr, nullptr, nullptr, nullptr, nullptr, 0};
      row.n = fill(c, scratch.xs.data(), CHUNK);
      if (delayed()) {
        delays(r.ys, scratch.xs.data(), scratch.tau.data(), row.n);
        row.tau = scratch.tau.data();
      }
      if (graded()) {
        gradients(r.ys, scratch.xs.data(), scratch.tau_x.data(), scratch.tau_y.data(), row.n);
        row.tau_x = scratch.tau_x.data();
        row.tau_y = scratch.tau_y.data();
      }
      if (capped()) {
        lift_cells(r.ys, scratch.xs.data(), scratch.z.data(), scratch.area.data(), row.n);
        row.z = scratch.z.data();
        row.area = scratch.area.data();
      }
      if (!visit(row)) return;
    } while (!c.done);
  }
}

}  // namespace vemba
