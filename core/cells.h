// The cells of a flat discretised surface and the one loop that adds them into a SIR column.
//
// A surface is rows of cells: row j at y = ys_j, its cells at x = xs_k, all in the plane z = 0.
// A cell at distance r (mm) from the observation point (x, y, z),
//   r = sqrt(((x - xs)^2 + (y - ys)^2) + z^2),  or, with z_before_y,
//   r = sqrt(((x - xs)^2 + z^2) + (y - ys)^2),
// lands at sample it = round(((r * 1000 / cp - delay) + tau) / dt) (ties to even), tau being the
// cell's own extra delay in us (the focusing delay; surfaces without one leave the term out), and
// adds there
//   A = strength / (2 pi r) / dt * 1000,   strength = (dx * dy) * v,
// or, with alpha != 0, an attenuated pulse of area A arriving at it. A cell outside 0 .. nt - 1
// is reported ("SIR out of bounds") per the error level.
//
// The loop has a plain scalar form, the reference, and a vector form chosen at run time that
// gives its bits exactly: the same operations in the same order, no fused multiply-adds, the same
// rounding and the same reports in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "atten.h"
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
};

struct SurfaceSpec {
  Outline outline = Outline::Rectangle;
  Steps steps = Steps::Added;  // Disc and Line take Added only
  double half_x = 0, half_y = 0;
  double dx = 0, dy = 0;
  bool z_before_y = false;
  // The cells' extra delay: focus_delay(focus, F, xs, ys, ref_x, ref_y, ref_r, cp, tau), or none
  // for FOCUS_OFF.
  std::int32_t focus = 1;
  double F = 0, ref_x = 0, ref_y = 0, ref_r = 0, cp = 0;
};

// Cell positions and delays of one surface, made once per call and shared by every worker.
// Surfaces up to table_cells stored values are tabulated; larger ones are formed afresh, a chunk
// at a time, for every point.
class Surface {
 public:
  static constexpr std::size_t CHUNK = 4096;  // cells between two looks at the interrupt flag
  static constexpr std::size_t TABLE_CELLS = std::size_t(1) << 22;

  explicit Surface(const SurfaceSpec& s, std::size_t table_cells = TABLE_CELLS);

  const SurfaceSpec& spec() const { return s_; }
  bool tabulated() const { return tabulated_; }
  bool delayed() const { return s_.focus != 1; }

  // More centres along an extent than steps can count or add up to (over 2^50): the cell loops
  // might never end.
  static bool too_fine(double extent, double step);

  // Per-worker buffers for surfaces that are not tabulated.
  struct Scratch {
    Scratch() = default;
    Scratch(const Scratch&) {}
    Scratch& operator=(const Scratch&) = delete;
    std::vector<double> xs, tau;
  };

  // Calls visit(ys, xs, tau, n) for the cells in order, at most CHUNK at a time (tau is null for
  // surfaces without delays); stops when visit returns false.
  template <class Visit>
  void visit(Scratch& scratch, Visit&& visit) const;

  // Every cell's (xs, ys), in order: for tests on small surfaces.
  std::vector<std::pair<double, double>> centres() const;

 private:
  struct Row {
    double ys;
    std::int64_t j;
    bool valid;
  };
  struct Cells {
    double x;  // next centre (Added)
    double limit;
    std::int64_t k;  // next counter (Counted)
    bool done;
  };
  Row first_row() const;
  void next_row(Row& r) const;
  Cells first_cell(const Row& r) const;
  std::size_t fill(Cells& c, double* xs, std::size_t max) const;
  void delays(double ys, const double* xs, double* tau, std::size_t n) const;
  bool tabulate(std::size_t table_cells);

  struct TableRow {
    double ys;
    std::size_t xs, tau, n;  // offsets into xs_ and tau_, cell count
  };
  SurfaceSpec s_;
  bool tabulated_ = false;
  std::vector<TableRow> rows_;
  std::vector<double> xs_, tau_;
};

// What every cell of a call shares besides the surface.
struct CellMedium {
  double dt;
  std::int32_t nt;
  double v, cp, alpha;
  double strength;  // the cell area times v: (dx * dy) * v
};

// The per-point kernel of a discretised surface. Copies share the surface and have scratch of
// their own.
class CellKernel {
 public:
  CellKernel(std::shared_ptr<const Surface> surface, const CellMedium& m, Isa isa = best_isa());

  // Clears h (nt samples) and adds every cell's contribution for the point (x, y, z); returns 0
  // or level (the level of its last out-of-bounds report). Returns early, with a partial column,
  // when the call is interrupted.
  std::int32_t operator()(double x, double y, double z, double delay, double* h,
                          std::int32_t level);

  const Surface& surface() const { return *surface_; }

 private:
  std::shared_ptr<const Surface> surface_;
  CellMedium m_;
  Isa isa_;
  double two_pi_;
  Surface::Scratch scratch_;
  AttScratch att_;
};

// One row of cells for one point: what the loop needs besides the cells.
struct CellRow {
  double x;       // the point's x
  double k1, k2;  // the two squared terms added after (x - xs)^2, in this order
  double delay;   // the point's delay, us
  double cp, dt, strength, two_pi, alpha;
  std::int32_t nt;
  double* h;
  std::int32_t level;
  AttScratch* att;
};

// Adds the n cells at xs (with extra delays tau, or none when null) into c.h; returns 0 or the
// result of the last report, and sets stop at the stopping levels or when interrupted during an
// attenuated row.
std::int32_t cell_row(const CellRow& c, const double* xs, const double* tau, std::size_t n, Isa isa,
                      bool& stop);

template <class Visit>
void Surface::visit(Scratch& scratch, Visit&& visit) const {
  // Every row is visited at least once, empty or not, so that the caller looks at the interrupt
  // flag even on a long run of empty rows.
  if (tabulated_) {
    for (const TableRow& r : rows_) {
      std::size_t k = 0;
      do {
        const std::size_t n = r.n - k < CHUNK ? r.n - k : CHUNK;
        const double* tau = delayed() && n ? tau_.data() + r.tau + k : nullptr;
        if (!visit(r.ys, n ? xs_.data() + r.xs + k : nullptr, tau, n)) return;
        k += n;
      } while (k < r.n);
    }
    return;
  }
  scratch.xs.resize(CHUNK);
  if (delayed()) scratch.tau.resize(CHUNK);
  for (Row r = first_row(); r.valid; next_row(r)) {
    Cells c = first_cell(r);
    do {
      const std::size_t n = fill(c, scratch.xs.data(), CHUNK);
      const double* tau = nullptr;
      if (delayed()) {
        delays(r.ys, scratch.xs.data(), scratch.tau.data(), n);
        tau = scratch.tau.data();
      }
      if (!visit(r.ys, scratch.xs.data(), tau, n)) return;
    } while (!c.done);
  }
}

}  // namespace vemba
