// The per-cell formulas of the cell loop (cells.h), written once for any lane type: plain doubles
// in the scalar loop, vectors of doubles in the vector loop. Both evaluate the same operations in
// the same order, so that every lane gets the bits of the scalar code.
//
// This header holds data and templates only: the vector loop is compiled for its instruction set
// alone, and nothing it instantiates may be shared with code compiled for any processor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vemba {

class AttScratch;

// A point's attenuated cells as the loops gather them (att_gather.h): one histogram row per
// band of the pass and sample, of 4 * vectors doubles, the terms A s^k for k < 4 * vectors - 1,
// then |A|. A cell at distance r falls in the band
//   b = min(max(floor((r - r_lo) * inv_w), 0), last),  s = (r - (first + b * w)) * inv_h,
// and is added when pass_lo <= b < pass_hi, to the row of its sample in the window of band
// j = b - pass_lo: rows[j] + (it - wlo[j]) * 4 * vectors, once grow(*this, j, it) has made room
// when it lies outside wlo[j] .. whi[j] - 1. The powers are formed as A * [1, s, s^2, s^2 * s] for
// the first four terms, s^2 = s * s, and every later term as the one four before it times
// s^4 = s^2 * s^2.
struct AttCells {
  double** rows;
  std::int32_t* wlo;
  std::int32_t* whi;
  std::int32_t* lo;  // the samples each band of the pass touched, lo .. hi
  std::int32_t* hi;
  void (*grow)(AttCells& cells, std::size_t band, std::int32_t it);
  void* owner;
  std::int32_t nt;
  std::int32_t vectors;
  double r_lo, inv_w, first, w, inv_h, last;
  double pass_lo, pass_hi;
  double smax;  // the largest |s| added
};

// One row of cells as the kernel visits it (at most a chunk of a longer row).
struct RowCells {
  double ys;
  double zs;           // the row's height (cylinders), else 0
  const double* xs;    // centres along x
  const double* tau;   // extra delays (us), or null
  const double* z;     // heights of the cells (caps), or null
  const double* area;  // areas of the cells (caps), or null
  // Short rows are visited many at a time: then every cell has its own row position (and
  // height), and ys and zs are not used.
  const double* ycell;  // row positions of the cells, or null
  const double* zcell;  // row heights of the cells (cylinders), or null
  std::size_t n;
};

// Which of the per-cell formulas apply to a row.
enum class CellForm {
  Flat,         // flat cells of one strength
  FlatDelayed,  // the same with extra delays
  CapConcave,   // cells with heights and areas, hidden when facing away (concave cap)
  CapConvex,
  ArcConcave,  // cells at the row's height, visible or not (concave cylinder)
  ArcConvex,
};

// One row of cells for one point: what the per-cell formulas need besides the cells.
struct CellRow {
  double x;       // the point's x
  double y;       // the point's y (cells with row positions of their own)
  double z2;      // the flat cells' squared height term (z - cz)^2
  bool z_first;   // flat cells sum the height term before (y - ys)^2
  double k1, k2;  // the squared terms added after (x - xs)^2, in this order (k2 unused by caps)
  double delay;   // the point's delay, us
  double shift;   // the element's own delay added to every cell's time (arrays), us
  double zo;      // the point's z (caps)
  double g1, g3;  // terms of the facing test: (y - ys) * ys, and the row's height term
  double radius;  // the curvature radius of the facing test
  bool shadow;    // the point lies where every cell is hidden
  double cp, dt, strength, v, two_pi, alpha;
  // For the vector loop's quick time index: 1 / cp, 1 / dt, and whether cp, dt and the delays are
  // of ordinary magnitude (so that no reciprocal or product leaves the range where its error
  // bound holds).
  double inv_cp, inv_dt;
  bool quick;
  std::int32_t nt;
  double* h;
  std::int32_t level;
  AttScratch* att;
  bool second_order;  // attenuated pulses with the bins formed in the second order
  // The samples written so far, lo .. hi - 1 (an attenuated pulse writes the whole column).
  std::int32_t* lo;
  std::int32_t* hi;
  AttCells* spectrum;  // attenuated cells gathered for the point's spectrum, or null (pulses)
};

constexpr bool capped(CellForm f) { return f == CellForm::CapConcave || f == CellForm::CapConvex; }
constexpr bool gated(CellForm f) { return f != CellForm::Flat && f != CellForm::FlatDelayed; }
constexpr bool concave(CellForm f) {
  return f == CellForm::CapConcave || f == CellForm::ArcConcave;
}

// The distance r and the amplitude of the cells k .. k + lanes - 1 of row, L being the lanes'
// operations (set, load, sqrt, neg, less, either, pick). With d = x - xs:
//   r^2      (d^2 + k1) + k2, caps (d^2 + k1) + (zo - z)^2
//   facing   q = (d * xs + g1) + g, g = g3 (cylinders) or (z -+ R) * (zo - z) (caps);
//            cosine -q / (r R) (concave) or q / (r R) (convex); a cell is hidden when the
//            cosine is below 0 or the point is in the shadow
//   n        strength; caps (hidden ? 0 : area) * v; cylinders strength * (hidden ? 0 : 1)
//   amp      n / (2 pi r) / dt * 1000
template <class L, CellForm Form>
inline void cell_lanes(const CellRow& c, const RowCells& row, std::size_t k, typename L::V& r,
                       typename L::V& amp) {
  using V = typename L::V;
  const V xs = L::load(row.xs + k);
  const V d = L::set(c.x) - xs;
  // The row's terms, per cell when the cells carry their rows (as the kernel forms them per row).
  V k1 = L::set(c.k1), k2 = L::set(c.k2), g1 = L::set(c.g1), g3 = L::set(c.g3);
  if constexpr (!capped(Form)) {
    if (row.ycell) {
      const V ys = L::load(row.ycell + k);
      const V dy = L::set(c.y) - ys;
      const V dy2 = dy * dy;
      if constexpr (gated(Form)) {
        const V zs = L::load(row.zcell + k);
        const V dzr = L::set(c.zo) - zs;
        k1 = dy2;
        k2 = dzr * dzr;
        g1 = dy * ys;
        g3 = (concave(Form) ? zs - L::set(c.radius) : zs + L::set(c.radius)) * dzr;
      } else {
        k1 = c.z_first ? L::set(c.z2) : dy2;
        k2 = c.z_first ? dy2 : L::set(c.z2);
      }
    }
  }
  V z = L::set(0.0), dz = L::set(0.0), s;
  if constexpr (capped(Form)) {
    z = L::load(row.z + k);
    dz = L::set(c.zo) - z;
    s = (d * d + k1) + dz * dz;
  } else {
    s = (d * d + k1) + k2;
  }
  r = L::sqrt(s);
  V n;
  if constexpr (!gated(Form)) {
    n = L::set(c.strength);
  } else {
    V g;
    if constexpr (capped(Form))
      g = (concave(Form) ? z - L::set(c.radius) : z + L::set(c.radius)) * dz;
    else
      g = g3;
    const V q = (d * xs + g1) + g;
    const V cosine = (concave(Form) ? L::neg(q) : q) / (r * L::set(c.radius));
    const auto hidden = L::either(L::less(cosine, L::set(0.0)), c.shadow);
    if constexpr (capped(Form))
      n = L::pick(hidden, L::set(0.0), L::load(row.area + k)) * L::set(c.v);
    else
      n = L::set(c.strength) * L::pick(hidden, L::set(0.0), L::set(1.0));
  }
  amp = n / (L::set(c.two_pi) * r) / L::set(c.dt) * L::set(1000.0);
}

// The plain scalar loop over cells k0 .. k0 + n - 1 of row (defined with the scalar code; the
// vector loop hands it the blocks it cannot take whole).
std::int32_t cell_row_scalar(const CellRow& c, const RowCells& row, std::size_t k0, std::size_t n,
                             CellForm form, bool& stop);

// The vector loop (defined only where the processor family has it; callers check the processor
// first). Returns as cell_row.
std::int32_t cell_row_avx2(const CellRow& c, const RowCells& row, CellForm form, bool& stop);
// The same for attenuated cells gathered into c.spectrum.
std::int32_t cell_row_att_avx2(const CellRow& c, const RowCells& row, CellForm form, bool& stop);

}  // namespace vemba
