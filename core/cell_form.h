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
  // The gradient of the cells' extra delays along x and y (us per mm), for the footprint model;
  // null when the delays are not formed or the model is the point model.
  const double* tau_x = nullptr;
  const double* tau_y = nullptr;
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
  // The footprint model: each cell shared among the sampling intervals its arrival times
  // overlap. su and sv are the cell's sides along its two parameters over dt: x and y (flat
  // cells and caps), x and the angle (cylinders), x alone (the line source: sv is 0).
  bool footprint;
  double ms, su, sv;  // 1000 / cp, and the sides over dt
  double amp_unit;    // 1000 / (2 pi dt)
};

constexpr bool capped(CellForm f) { return f == CellForm::CapConcave || f == CellForm::CapConvex; }
constexpr bool gated(CellForm f) { return f != CellForm::Flat && f != CellForm::FlatDelayed; }
constexpr bool concave(CellForm f) {
  return f == CellForm::CapConcave || f == CellForm::ArcConcave;
}

// The distance r and the amplitude of the cells k .. k + lanes - 1 of row (cell_strength: r and
// the strength n), L being the lanes'
// operations (set, load, sqrt, neg, less, either, pick). With d = x - xs:
//   r^2      (d^2 + k1) + k2, caps (d^2 + k1) + (zo - z)^2
//   facing   q = (d * xs + g1) + g, g = g3 (cylinders) or (z -+ R) * (zo - z) (caps);
//            cosine -q / (r R) (concave) or q / (r R) (convex); a cell is hidden when the
//            cosine is below 0 or the point is in the shadow
//   n        strength; caps (hidden ? 0 : area) * v; cylinders strength * (hidden ? 0 : 1)
//   amp      n / (2 pi r) / dt * 1000
template <class L, CellForm Form>
inline void cell_strength(const CellRow& c, const RowCells& row, std::size_t k, typename L::V& r,
                          typename L::V& n) {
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
}

template <class L, CellForm Form>
inline void cell_lanes(const CellRow& c, const RowCells& row, std::size_t k, typename L::V& r,
                       typename L::V& amp) {
  typename L::V n;
  cell_strength<L, Form>(c, row, k, r, n);
  amp = n / (L::set(c.two_pi) * r) / L::set(c.dt) * L::set(1000.0);
}

// The spread of the arrival times over cells k .. k + lanes - 1 of row (footprint model), in
// samples: a along the cell's first parameter, b along its second. With g = (1 / r) * (1000 / cp)
// and the derivatives of the distance r over the cell's parameters (d = x - xs, e = y - ys),
//   flat      dr/dx = -d / r, dr/dy = -e / r, plus the extra delay's gradient tau_x, tau_y;
//   caps      dz = zo - z, S = R - z (concave) or R + z (convex), z' = +-xs / S, +-ys / S:
//             dr/dx = (-d - dz * z'x) / r, dr/dy = (-e - dz * z'y) / r;
//   cylinders dr/dx = -d / r; along the angle, ys' = sqrt(R^2 - ys^2), zs' = +-ys:
//             dr/dphi = (-e * ys' - (zo - zs) * zs') / r;
//   a = |r * g * dr/du + tau_u| * (side_u / dt), b likewise along v,
// formed as a = |(-d) * g + tau_x| * su and so on (su = side_u / dt, sv = side_v / dt).
template <class L, CellForm Form>
inline void cell_spread(const CellRow& c, const RowCells& row, std::size_t k, typename L::V inv_r,
                        typename L::V& a, typename L::V& b) {
  using V = typename L::V;
  const V xs = L::load(row.xs + k);
  const V ys = row.ycell ? L::load(row.ycell + k) : L::set(row.ys);
  const V d = L::set(c.x) - xs;
  const V e = L::set(c.y) - ys;
  const V g = inv_r * L::set(c.ms);
  V tu, tv;
  if constexpr (capped(Form)) {
    const V z = L::load(row.z + k);
    const V dz = L::set(c.zo) - z;
    const V iS = concave(Form) ? L::set(1.0) / (L::set(c.radius) - z)
                               : L::set(-1.0) / (L::set(c.radius) + z);
    tu = (L::neg(d) - dz * (xs * iS)) * g;
    tv = (L::neg(e) - dz * (ys * iS)) * g;
  } else if constexpr (gated(Form)) {
    const V zs = row.zcell ? L::load(row.zcell + k) : L::set(row.zs);
    const V ys_phi = L::sqrt(L::set(c.radius) * L::set(c.radius) - ys * ys);
    const V zs_phi = concave(Form) ? ys : L::neg(ys);
    tu = L::neg(d) * g;
    tv = (L::neg(e) * ys_phi - (L::set(c.zo) - zs) * zs_phi) * g;
  } else {
    tu = L::neg(d) * g;
    tv = L::neg(e) * g;
  }
  if (row.tau_x) {
    tu = tu + L::load(row.tau_x + k);
    tv = tv + L::load(row.tau_y + k);
  }
  a = L::abs(tu) * L::set(c.su);
  b = L::abs(tv) * L::set(c.sv);
}

// A cell of the footprint model: its distance r, amplitude amp = (n * (1 / r)) * amp_unit
// (amp_unit = 1000 / (2 pi dt)), time t0 = (((r * 1000) * (1 / cp) - delay) + tau) * (1 / dt)
// in samples (tau the cell's extra delay or the element's shift), and its spreads, the larger
// as A and the smaller as B, B taken as 0 when it is at most A * 2^-30 (the trapezoid is then
// uniform to within 2^-33 of the cell).
template <class L, CellForm Form>
inline void footprint_cell(const CellRow& c, const RowCells& row, std::size_t k, typename L::V& r,
                           typename L::V& amp, typename L::V& t0, typename L::V& A,
                           typename L::V& B) {
  using V = typename L::V;
  V n;
  cell_strength<L, Form>(c, row, k, r, n);
  const V inv_r = L::set(1.0) / r;
  amp = (n * inv_r) * L::set(c.amp_unit);
  const V tau = Form == CellForm::FlatDelayed ? L::load(row.tau + k) : L::set(c.shift);
  t0 = (((r * L::set(1000.0)) * L::set(c.inv_cp) - L::set(c.delay)) + tau) * L::set(c.inv_dt);
  V a, b;
  cell_spread<L, Form>(c, row, k, inv_r, a, b);
  A = L::max(a, b);
  B = L::min(a, b);
  B = L::pick(L::less(A * L::set(0x1p-30), B), B, L::set(0.0));
}

// The reciprocals of the trapezoid's pieces: ia = 1 / A and iab = 1 / ((2 * A) * B) (any value
// when B is 0), formed with one division as D = 1 / (A * Bd), Bd = B or 1 when B is 0:
// ia = Bd * D, iab = D * 0.5. Good for 2^-100 <= A <= 2^100.
template <class L>
inline void footprint_reciprocals(typename L::V A, typename L::V B, typename L::V& ia,
                                  typename L::V& iab) {
  using V = typename L::V;
  const V Bd = L::pick(L::less(L::set(0.0), B), B, L::set(1.0));
  const V D = L::set(1.0) / (A * Bd);
  ia = Bd * D;
  iab = D * L::set(0.5);
}

// The share of a cell's footprint that falls below s samples after its earliest arrival, the
// footprint being the sum of two uniform spreads (samples): with A >= B the larger and the
// smaller of them, W = A + B, ia = 1 / A and iab = 1 / ((2 * A) * B),
//   0 (s <= 0 or not a number),  s^2 * iab (s <= B),  (s - B * 0.5) * ia (s <= A),
//   1 - (W - s)^2 * iab (s < W),  1 (s >= W).
// Every piece is formed and the one that applies is picked (a piece whose divisor is 0 is never
// picked).
template <class L>
inline typename L::V share_below(typename L::V s, typename L::V A, typename L::V B, typename L::V W,
                                 typename L::V ia, typename L::V iab) {
  using V = typename L::V;
  const V one = L::set(1.0), zero = L::set(0.0);
  const V rest = W - s;
  const V rise = (s * s) * iab;
  const V slope = (s - B * L::set(0.5)) * ia;
  const V fall = one - (rest * rest) * iab;
  V f = L::pick(L::less_equal(s, B), rise, L::pick(L::less_equal(s, A), slope, fall));
  f = L::pick(L::less_equal(W, s), one, f);
  return L::pick(L::less(zero, s), f, zero);
}

// The plain scalar loop over cells k0 .. k0 + n - 1 of row (defined with the scalar code; the
// vector loop hands it the blocks it cannot take whole).
std::int32_t cell_row_scalar(const CellRow& c, const RowCells& row, std::size_t k0, std::size_t n,
                             CellForm form, bool& stop);

// The vector loop (defined only where the processor family has it; callers check the processor
// first). Returns as cell_row.
std::int32_t cell_row_avx2(const CellRow& c, const RowCells& row, CellForm form, bool& stop);
// The same for unattenuated cells of the footprint model.
std::int32_t cell_row_footprint_avx2(const CellRow& c, const RowCells& row, CellForm form,
                                     bool& stop);
// The same for attenuated cells gathered into c.spectrum.
std::int32_t cell_row_att_avx2(const CellRow& c, const RowCells& row, CellForm form, bool& stop);

}  // namespace vemba
