// The SIR calls under the exact cell model: the lossless call of the compared inputs run once
// more at the ignore level with VEMBA_CELL_MODEL=exact, against the same call under the point
// model and under the footprint model.
//
// Every such call succeeds where the point model's call succeeds (or fails with the same text),
// prints nothing and gives the error value 0 or -3. Where the surface has no exact form (the
// focused pistons with a focusing method, the caps, the cylinders and their arrays) it gives the
// footprint model's bits and error value. Where it has one (the flat rectangles, discs and lines:
// vembarect, vembacirc, vembaline, the focused pistons with focusing "off", vemba_arr_rect,
// vemba_arr_circ, vemba_arr_annu, and their twins), with finite inputs and every scale of the
// column within the normal range, its samples are finite (but for a point on a line), and
// where no sample fell out of bounds under it and DT and CP are positive, each column adds up to
// the SIR's whole integral over the column,
//   sum h = (v / DT) (1000 / (2 pi)) integral of dA / R over the surface
// (a line's integral of dX / R times its strip's width DY; an array's elements each scaled by
// its weight), formed here in closed form for rectangles and lines and on a disc's axis, and by
// exact_sir.h's disc_K off it (for the disc the check then holds the sum of the interval means to
// their common total: no interval lost, none counted twice, the scale right). The annular
// array's sums are left out, as under the footprint model: its discs' columns are moved and cut.
// A single flat rectangle or disc has 0 <= h / v <= CP (the mean of the SIR of a baffled flat
// piston, which lies between 0 and the sound speed), a line h / (v DY) >= 0, up to rounding.
// The values of some rectangles are not held (see unheld_rectangle).
//
// The rounding allowed: the interval means come from differences of K at path lengths L up to
// T, the farthest distance plus CP times the largest time of the column (its delay, its element
// shift and its length), and K grows by at most 2 pi (1000 / (2 pi)) per unit of L; each sample
// is held to 64 ulps of that growth over T, (v / DT) 1000 T 64 eps (the limits' rounding and the
// closed forms' terms of that size), and a column's sum to that for each of its nonzero samples
// and the two beside them, 1e-10 of its magnitudes and 1e-12 of the terms of the closed forms
// formed here.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exact_sir.h"
#include "fuzz.h"

namespace fuzz {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1000 / (2 * kPi);  // K's constant, per unit of dA / R

// The whole of K (the SIR's integral over all time) and the size of the terms it is formed from.
struct Whole {
  double value = 0, size = 0;
};

// The integral of dX dY / sqrt(X^2 + Y^2 + k^2) over [0, u] x [0, v] (odd in u and in v), k >= 0.
double corner(double u, double v, double k) {
  if (u == 0 || v == 0) return 0;
  double f = u * std::asinh(v / std::hypot(u, k)) + v * std::asinh(u / std::hypot(v, k));
  if (k > 0) f -= k * std::atan(u * v / (k * std::hypot(std::hypot(u, v), k)));
  return f;
}

// The rectangle |X| <= a/2, |Y| <= b/2 seen from (x, y, z); none for a side <= 0 (the cell models
// have no cell there).
Whole rect_whole(double a, double b, double x, double y, double z) {
  Whole w;
  if (!(a > 0 && b > 0)) return w;
  const double k = std::fabs(z);
  const double X[2] = {-0.5 * a - x, 0.5 * a - x}, Y[2] = {-0.5 * b - y, 0.5 * b - y};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double f = corner(X[i], Y[j], k);
      w.value += i == j ? f : -f;
      w.size += std::fabs(f);
    }
  w.value *= kScale;
  w.size *= kScale;
  return w;
}

// The disc of radius R: on its axis 2 pi (sqrt(R^2 + k^2) - k), off it disc_K beyond its
// farthest point (NaN where the squares of the distances overflow: the quadrature's integrand
// would be no number).
Whole disc_whole(double R, double x, double y, double z) {
  Whole w;
  if (!(R > 0)) return w;
  const double k = std::fabs(z), r0 = std::hypot(x, y), far = std::hypot(r0 + R, k);
  if (r0 == 0)
    w.value = kScale * 2 * kPi * R * (R / (std::hypot(R, k) + k));
  else if (4 * far * far < DBL_MAX)
    w.value = vemba::disc_K(R, x, y, z, 2 * far);
  else
    w.value = NAN;
  w.size = std::fabs(w.value);
  return w;
}

// The line |X| <= a/2 of a strip of unit width: asinh(hi / d) - asinh(lo / d) over its
// coordinates lo .. hi from the point's foot, at distance d; infinite for a point on it.
Whole line_whole(double a, double x, double y, double z) {
  Whole w;
  if (!(a > 0)) return w;
  const double d = std::hypot(y, z), lo = -0.5 * a - x, hi = 0.5 * a - x;
  if (d > 0) {
    const double p = std::asinh(hi / d), q = std::asinh(lo / d);
    w.value = p - q;
    w.size = std::fabs(p) + std::fabs(q);
  } else if (lo > 0 || hi < 0) {
    w.value = std::log(std::max(hi, -lo) / std::min(lo, -hi));
    w.size = std::fabs(w.value);
  } else {
    w.value = w.size = HUGE_VAL;
  }
  w.value *= kScale;
  w.size *= kScale;
  return w;
}

// A surface of the column seen from the point: its position relative to its centre, its scale
// (v / DT times its weight and, for a line, the strip width DY: the factor from K to the sum of
// the samples), its farthest distance, its shift (us) and the strength of its cells, v w dx dy.
struct Part {
  double x = 0, y = 0, z = 0;
  double scale = 0, far = 0, shift = 0, strength = 0;
};

bool finite_all(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double d) { return std::isfinite(d); });
}

// Zero or well inside the normal range: no rounding to the subnormal grid, no overflow.
bool moderate(double q) {
  return q == 0 || (std::fabs(q) >= 0x1p-900 && std::fabs(q) <= 0x1p900);
}

bool rectangle(const Plugin& p) {
  return p.family == Family::Rect || p.family == Family::RectF || p.family == Family::ArrRect;
}

// The rectangles whose sums are not held here: a side not positive (no surface: zero columns,
// as the cells', which the whole integral's closed form does not give), or one below 1e-3 of
// the farthest distance (the closed form's rounding grows as the side shrinks, some
// (R / side)^1.5 eps of the column's sum; in the plane, a side below some 1e-150 mm gives NaN).
bool unheld_rectangle(double a, double b, double far) {
  return !(a > 0 && b > 0) || std::min(a, b) < 1e-3 * far;
}

// The whole of K of a part, by its family.
Whole whole_of(const Plugin& p, const std::vector<double>& g, const Part& q) {
  if (rectangle(p)) return rect_whole(g[0], g[1], q.x, q.y, q.z);
  if (p.family == Family::Line) return line_whole(g[0], q.x, q.y, q.z);
  return disc_whole(g[0], q.x, q.y, q.z);
}

// The parts of point i's column: the single surface or the array's elements, with the farthest
// distance to each.
std::vector<Part> parts_of(const Input& x, const Verdict& v, std::size_t i) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const double px = a[0].re[i], py = a[0].re[no + i], pz = a[0].re[2 * no + i];
  const Arg& sampling = a[static_cast<std::size_t>(p.at(Pos::Sampling))];
  const Arg& material = a[static_cast<std::size_t>(p.at(Pos::Material))];
  const double dx = sampling.re[0], dy = sampling.re[1], dt = sampling.re[2];
  const double vel = material.re[0];
  const std::vector<double>& g = a[1].re;
  std::vector<Part> parts;
  const auto add = [&](double xr, double yr, double zr, double weight, double shift) {
    Part q;
    q.x = xr;
    q.y = yr;
    q.z = zr;
    q.shift = shift;
    q.strength = (vel * weight) * (dx * dy);
    q.scale = vel * weight / dt;
    const double k = std::fabs(zr);
    if (rectangle(p)) {
      q.far = std::hypot(std::hypot(std::fabs(xr) + std::fabs(g[0]) / 2,
                                    std::fabs(yr) + std::fabs(g[1]) / 2),
                         k);
    } else if (p.family == Family::Line) {
      q.scale *= dy;
      q.far = std::hypot(std::fabs(xr) + std::fabs(g[0]) / 2, std::hypot(yr, zr));
    } else {
      q.far = std::hypot(std::hypot(xr, yr) + std::fabs(g[0]), k);
    }
    parts.push_back(q);
  };
  if (!p.element_array()) {
    add(px, py, pz, 1, 0);
    return parts;
  }
  const Laws laws = laws_of(x, v);
  const std::size_t n = a[2].rows();
  const double* cx = a[2].re.data();
  double focus = 0, steer = 0, weight = 1;
  for (std::size_t e = 0; e < n; ++e) {
    const double xc = cx[e], yc = cx[n + e], zc = cx[2 * n + e];
    element_laws(laws, e, xc, yc, focus, steer, weight);
    // The rectangles lie at their height zc, the discs in z = 0 whatever zc holds.
    add(px - xc, py - yc, p.family == Family::ArrRect ? pz - zc : pz, weight, focus + steer);
  }
  return parts;
}

// Whether the call's surfaces have an exact form; unknown for a focused piston whose method has
// a NUL in it.
enum class Form { Exact, None, Unknown };
Form form_of(const Plugin& p, const Verdict& v) {
  switch (p.family) {
    case Family::Rect:
    case Family::Disc:
    case Family::Line:
    case Family::ArrRect:
    case Family::ArrCirc:
    case Family::Annular:
      return Form::Exact;
    case Family::RectF:
    case Family::DiscF:
      return v.focus < 0 ? Form::Unknown : v.focus == 0 ? Form::Exact : Form::None;
    default:
      return Form::None;
  }
}

}  // namespace

void exact_check(const Input& x, const Verdict& v, const Outcome& point, const Outcome& foot) {
  const Plugin& p = *x.plugin;
  if (point.call.failed && point.call.error == kCtrlC) return;
  const Outcome exact = ignore_run(x, "exact");
  const standalone::Call& c = exact.call;
  if (c.failed && c.error == kCtrlC) return;
  const std::string name = std::string(p.name) + " under the exact model";
  if (point.call.failed || c.failed) {
    if (point.call.failed != c.failed || point.call.error != c.error)
      broken(name + " fails where the point model does not, or otherwise");
    return;
  }
  if (!c.console.empty()) broken(name + " printed at the ignore level");
  const mxArray* h = c.out[0].get();
  const mxArray* hp = point.call.out[0].get();
  if (!h || mxGetM(h) != mxGetM(hp) || mxGetN(h) != mxGetN(hp)) broken(name + " differs in size");
  const double err = mxGetPr(c.out[1].get())[0];
  if (err != 0 && err != -3) broken(name + ": error value " + std::to_string(err));

  // A DT or CP that is not positive takes the footprint model, as a surface without an exact
  // form does.
  const std::vector<Arg>& args = x.args;
  const double dt0 = args[static_cast<std::size_t>(p.at(Pos::Sampling))].re[2];
  const double cp0 = args[static_cast<std::size_t>(p.at(Pos::Material))].re[1];
  Form form = form_of(p, v);
  if (form == Form::Exact && !(dt0 > 0 && cp0 > 0)) form = Form::None;
  if (form == Form::Unknown) return;
  if (form == Form::None) {
    if (foot.call.failed && foot.call.error == kCtrlC) return;
    if (foot.call.failed || !same_outputs(c, foot.call))
      broken(name + " gives other bits than the footprint model for a surface without an exact "
                    "form");
    return;
  }

  // The scales of the column: finite inputs, and every strength, scale and bound moderate.
  const std::vector<Arg>& a = x.args;
  const Arg& sampling = a[static_cast<std::size_t>(p.at(Pos::Sampling))];
  const Arg& material = a[static_cast<std::size_t>(p.at(Pos::Material))];
  const Arg& delays = a[static_cast<std::size_t>(p.at(Pos::Delay))];
  bool finite = true;
  for (std::size_t k = 0; k < p.required(); ++k)
    if (a[k].full_double()) finite = finite && finite_all(a[k].re);
  if (!finite) return;
  const double dt = sampling.re[2], cp = material.re[1], vel = material.re[0];
  const std::size_t nt = mxGetM(h), no = mxGetN(h);
  const double* col = mxGetPr(h);
  if (p.annular()) {
    // Its discs' columns are not told apart here: only finiteness is held, unweighted or with
    // "ud" weights (the largest in every scale).
    if (v.apod != 0 && v.apod != 1) return;
    double w = 1;
    if (v.apod == 1)
      for (double u : a[8].re) w = std::max(w, std::fabs(u));
    const double dx = sampling.re[0], dy = sampling.re[1];
    if (!(moderate(dt) && moderate(cp) && moderate(vel * w * (dx * dy)) && moderate(vel * w / dt) &&
          moderate(vel * w * cp)))
      return;
    for (std::size_t k = 0; k < nt * no; ++k)
      if (!std::isfinite(col[k])) broken(name + ": sample " + std::to_string(k) + " not finite");
    return;
  }
  const double c_mm = cp / 1000;  // mm/us
  const double eps64 = 64 * DBL_EPSILON;
  const bool single = !p.element_array();
  for (std::size_t i = 0; i < no; ++i) {
    const double* hi = col + i * nt;
    const std::vector<Part> parts = parts_of(x, v, i);
    const double delay = delays.count() == 1 ? delays.re[0] : delays.re[i];
    bool fit = moderate(dt) && moderate(cp);
    double rounding = 0;  // the rounding allowed per sample
    bool on_line = false;
    for (const Part& q : parts) {
      fit = fit && moderate(q.strength) && moderate(q.scale) && moderate(q.scale * cp) &&
            !(rectangle(p) && unheld_rectangle(a[1].re[0], a[1].re[1], q.far));
      const double T = q.far + std::fabs(c_mm) * (std::fabs(delay) + std::fabs(q.shift) +
                                                  static_cast<double>(nt) * std::fabs(dt));
      rounding += std::fabs(q.scale) * 1000 * T * eps64;
      if (p.family == Family::Line) on_line = on_line || (q.y == 0 && q.z == 0);
    }
    if (!fit || !std::isfinite(rounding)) continue;
    const std::string at = name + ", point " + std::to_string(i);
    double sum = 0, size = 0, written = 0;
    for (std::size_t k = 0; k < nt; ++k) {
      if (!std::isfinite(hi[k])) {
        if (on_line) break;
        broken(at + ": sample " + std::to_string(k) + " is " + std::to_string(hi[k]));
      }
      sum += hi[k];
      size += std::fabs(hi[k]);
      written += hi[k] != 0;
    }
    if (on_line || !(dt > 0 && cp > 0)) continue;

    // A single piston's bounds: 0 <= h / v <= CP (a line's h / (v DY) >= 0).
    if (single) {
      const Part& q = parts[0];
      const double sign = q.scale > 0 ? 1 : q.scale < 0 ? -1 : 0;
      const bool line = p.family == Family::Line;
      const double top = std::fabs(vel) * cp + rounding;
      for (std::size_t k = 0; k < nt; ++k) {
        const double s = sign * hi[k];
        if (s < -rounding || (!line && s > top))
          broken(at + ": sample " + std::to_string(k) + " is " + std::to_string(hi[k]) +
                 (line ? ", below 0" : ", outside 0 .. v CP = " + std::to_string(vel * cp)));
      }
    }

    // The whole integral, where nothing fell out of bounds.
    if (err != 0) continue;
    double expected = 0, terms = 0;
    for (const Part& q : parts) {
      const Whole w = whole_of(p, a[1].re, q);
      expected += q.scale * w.value;
      terms += std::fabs(q.scale) * w.size;
    }
    if (!std::isfinite(expected) || !std::isfinite(terms)) continue;
    // The samples left at 0 add nothing; those on either side of the arrivals may hold what
    // rounding left of the whole.
    const double tol = (written + 2) * (rounding + 0x1p-1070) + 1e-10 * size + 1e-12 * terms;
    if (!(std::fabs(sum - expected) <= tol))
      broken(at + ": the column adds up to " + std::to_string(sum) + ", its whole integral is " +
             std::to_string(expected));
  }
}

}  // namespace fuzz
