#include "arrays.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "console.h"
#include "pistons.h"

namespace vemba {
namespace {

std::size_t count(const mxArray* a) { return mxGetM(a) * mxGetN(a); }

// The element geometry (argument 2), finite.
void read_geometry(const mxArray* const prhs[], ElementShape shape, const ArrayTexts& texts,
                   ArrayCall& a) {
  switch (shape) {
    case ElementShape::Rect: {
      const double* g = check_vector(prhs[1], 2, 2, texts.arg2);
      a.g[0] = g[0];
      a.g[1] = g[1];
      if (!std::isfinite(a.g[0]) || !std::isfinite(a.g[1]))
        host_error("Argument 2 must hold finite element sides!");
      break;
    }
    case ElementShape::Circ:
      a.g[0] = check_scalar(prhs[1], 2, texts.arg2);
      // R^2 must be finite too: a row's half-width is sqrt(R^2 - (yc - ys)^2).
      if (!std::isfinite(a.g[0] * a.g[0]))
        host_error("Argument 2 must hold a finite element radius!");
      break;
    case ElementShape::CylindF:
    case ElementShape::CylindD: {
      const double* g = check_vector(prhs[1], 2, 3, texts.arg2);
      for (int k = 0; k < 3; ++k) a.g[k] = g[k];
      if (!std::isfinite(a.g[0]) || !std::isfinite(a.g[1]) || !std::isfinite(a.g[2]))
        host_error("Argument 2 must hold a finite element size and radius!");
      break;
    }
  }
}

}  // namespace

SurfaceLayout element_surface(const ArrayCall& a, std::int32_t i) {
  SurfaceLayout s;
  switch (a.shape) {
    case ElementShape::Rect:
      s = rect_surface(a.g[0], a.g[1], a.args.dx, a.args.dy);
      s.cy = a.cy[i];
      s.cz = a.cz[i];
      break;
    case ElementShape::Circ:
      s = circ_surface(a.g[0], a.args.dx, a.args.dy);
      s.cy = a.cy[i];  // every disc lies in z = 0
      break;
    case ElementShape::CylindF:
    case ElementShape::CylindD:
      s = cylind_surface(a.g[0], a.g[1], a.g[2], a.args.dx, a.args.dy,
                         a.shape == ElementShape::CylindF ? Lift::Concave : Lift::Convex);
      s.cz = a.cz[i];  // every element is centred on y = 0
      break;
  }
  s.cx = a.cx[i];
  // The flat elements measure the distance as (z - cz)^2 + (x - xs)^2 + (y - ys)^2.
  s.z_before_y = a.shape == ElementShape::Rect || a.shape == ElementShape::Circ;
  return s;
}

namespace {

// Some element has more cells along an axis, counted from the origin, than repeated addition can
// advance: its loops might never end (an infinite centre among them).
bool too_fine(const ArrayCall& a) {
  for (std::int32_t i = 0; i < a.n; ++i) {
    const SurfaceLayout s = element_surface(a, i);
    if (a.shape == ElementShape::CylindF || a.shape == ElementShape::CylindD) {
      if (Surface::too_fine(2 * (std::fabs(s.cx) + s.half_x), s.dx) ||
          Surface::too_fine(2 * s.phimax, s.dphi) || s.dphi == 0)
        return true;
    } else if (Surface::too_fine(2 * (std::fabs(s.cx) + s.half_x), s.dx) ||
               Surface::too_fine(2 * (std::fabs(s.cy) + s.half_y), s.dy)) {
      return true;
    }
  }
  return false;
}

std::string argument(int pos) { return "Argument " + std::to_string(pos); }

// The focusing method at pos, then F or the element delays at pos + 1.
void read_focusing(const mxArray* const prhs[], int pos, std::int32_t n, const ArrayTexts& texts,
                   ElementLaws& laws) {
  const mxArray* method = prhs[pos - 1];
  const mxArray* param = prhs[pos];
  if (!mxIsChar(method)) host_error((argument(pos) + " must be a string").c_str());
  static const char* const methods[] = {"off", "x", "y", "xy", "x+y", "ud"};
  const int k = match_option(method, methods, 6);
  check_double(param, pos + 1);
  if (k == 5) {
    if (count(param) != static_cast<std::size_t>(n)) {
      console_print("The time delay vector (argument " + std::to_string(pos + 1) +
                    ") for user defined ('ud') focusing\n");
      host_error("delays must have the same length as the number of array elements.!");
    }
    laws.focus = FOCUS_UD;
    laws.element_delays = mxGetPr(param);
    return;
  }
  if (count(param) != 1) host_error(texts.focal);
  laws.F = mxGetPr(param)[0];
  if (k < 0) host_error("Unknown focusing method!");
  laws.focus = FOCUS_OFF + k;
}

// The steering method at pos, then [theta phi] at pos + 1.
void read_steering(const mxArray* const prhs[], int pos, const ArrayTexts& texts,
                   ElementLaws& laws) {
  if (!mxIsChar(prhs[pos - 1])) host_error((argument(pos) + " must be a string").c_str());
  static const char* const methods[] = {"off", "x", "y", "xy"};
  const int k = match_option(prhs[pos - 1], methods, 4);
  if (k < 0) host_error(texts.unknown_steer);
  laws.steer = STEER_OFF + k;
  const double* angles = check_vector(prhs[pos], pos + 1, 2, texts.angles);
  laws.theta = angles[0];
  laws.phi = angles[1];
}

// The apodization method at pos, the weights at pos + 1 (read for "ud" only), p at pos + 2.
void read_apodization(const mxArray* const prhs[], int pos, std::int32_t n, const ArrayTexts& texts,
                      ElementLaws& laws) {
  if (!mxIsChar(prhs[pos - 1])) host_error((argument(pos) + " must be a string").c_str());
  static const char* const methods[] = {"off",    "ud",     "triangle", "gauss",
                                        "raised", "simply", "clamped"};
  const int k = match_option(prhs[pos - 1], methods, 7);
  const mxArray* weights = prhs[pos];
  if (k == 1) {
    check_double(weights, pos + 1);
    if (count(weights) != static_cast<std::size_t>(n))
      host_error(("The length of argument " + std::to_string(pos + 1) +
                  " (apodization vector) must be the same as the number of array elements!")
                     .c_str());
    laws.weights = mxGetPr(weights);
  }
  if (k < 0) host_error(texts.unknown_apod);
  laws.apod_on = k != 0;
  laws.apod = k == 0 ? APOD_UD : APOD_UD + (k - 1);
  const mxArray* p = prhs[pos + 1];
  check_double(p, pos + 2);
  if (count(p) != 1) host_error((argument(pos + 2) + " must be a scalar").c_str());
  laws.p = mxGetPr(p)[0];
}

}  // namespace

bool array_cells_too_fine(const ArrayCall& a) { return too_fine(a); }

ElementLaws read_element_laws(const mxArray* const prhs[], int pos, std::int32_t n,
                              const ArrayTexts& texts) {
  ElementLaws laws;
  read_focusing(prhs, pos, n, texts, laws);
  read_steering(prhs, pos + 2, texts, laws);
  read_apodization(prhs, pos + 4, n, texts, laws);
  return laws;
}

ElementCentres read_centres(const mxArray* a, int pos, const char* msg) {
  check_double(a, pos);
  if (mxGetN(a) != 3 ||
      mxGetM(a) > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    host_error(msg);
  const std::int32_t n = static_cast<std::int32_t>(mxGetM(a));
  const double* c = mxGetPr(a);
  return {c, c + n, c + 2 * static_cast<std::size_t>(n), n};
}

ArrayCall read_array(const mxArray* const prhs[], ElementShape shape, const ArrayTexts& texts) {
  ArrayCall a;
  a.shape = shape;
  read_points(prhs, a.args);
  read_geometry(prhs, shape, texts, a);
  const ElementCentres c = read_centres(prhs[2], 3, texts.centres);
  a.cx = c.x;
  a.cy = c.y;
  a.cz = c.z;
  a.n = c.n;
  read_sampling(prhs, a.args, Sides::Both, 4);
  if (too_fine(a)) host_error("Argument 4 holds cell sizes dx and dy too small for the elements!");
  read_delay_material(prhs, a.args, 5);
  a.laws = read_element_laws(prhs, 7, a.n, texts);
  return a;
}

void check_element_chord(const ArrayCall& a, const ArrayTexts& texts) {
  if (!texts.geometry) return;
  if (a.args.no > 0 && a.n > 0 && a.g[1] > 2 * a.g[2]) host_error(texts.geometry);
}

void array_entry(const ArrayPlugin& p, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const int lo = p.threaded ? 14 : 13;
  check_count(nrhs, nlhs, lo, lo + 1, 2, p.texts.in_count, p.texts.out_count);
  const ArrayCall a = read_array(prhs, p.shape, p.texts);
  Threading t{0, ERR_STOP};
  if (p.threaded)
    t = read_threading(nrhs, prhs, 14);
  else
    t.level = read_level_at(nrhs, prhs, 14, "Argument 14 must be a string");
  // Raised here, on the calling thread, before any worker starts.
  check_element_chord(a, p.texts);
  GuardTexts guard = guard_texts(t.cpus);
  guard.sigterm = p.sigterm;
  run_sir(nlhs, plhs, a.args, t.level, t.cpus, ArrayKernel(a), guard);
}

ArrayKernel::ArrayKernel(const ArrayCall& a, Isa isa, AttPath path)
    : a_(a),
      extent_(array_extent(a.cx, a.cy, a.n)),
      cells_(nullptr,
             {a.args.dt, a.args.nt, a.args.v, a.args.cp, a.args.alpha, 0, false, path, ATT_BUDGET,
              a.args.cells},
             isa) {
  // The elements share the table budget of one surface.
  auto surfaces = std::make_shared<std::vector<Surface>>();
  surfaces->reserve(static_cast<std::size_t>(a.n));
  const std::size_t budget = Surface::TABLE_CELLS / std::max<std::size_t>(1, a.n);
  for (std::int32_t i = 0; i < a.n; ++i) {
    surfaces->emplace_back(element_surface(a, i), budget);
    if (cells_.spectral()) {
      const Box b = surface_box(surfaces->back().layout());
      box_ = i == 0 ? b : join(box_, b);
    }
  }
  if (a.shape == ElementShape::CylindF || a.shape == ElementShape::CylindD) {
    // dA * v with dA = R * dx * dphi.
    const double dphi = std::asin(a.args.dy / a.g[2]);
    cell_strength_ = a.g[2] * a.args.dx * dphi * a.args.v;
  } else {
    cell_strength_ = a.args.dx * a.args.dy;
  }
  surfaces_ = std::move(surfaces);
}

std::int32_t ArrayKernel::operator()(double x, double y, double z, double delay, double* h,
                                     std::int32_t level) {
  // The scratch column is made on first use, by the worker that uses it: a call without points
  // makes none.
  const std::size_t nt = static_cast<std::size_t>(std::max<std::int32_t>(a_.args.nt, 0));
  if (scratch_.size() != nt) scratch_.assign(nt, 0.0);
  if (nt > 0) std::fill(h, h + nt, 0.0);
  if (!cells_.spectral()) return elements(x, y, z, delay, h, level, 0, a_.n);
  return cells_.gather_checked(box_, x, y, z, h, level, [&](std::int32_t lvl) {
    return elements(x, y, z, delay, h, lvl, 0, a_.n);
  });
}

std::int32_t ArrayKernel::element_alone(std::int32_t i, double x, double y, double z,
                                        double delay, double* h, std::int32_t level) {
  const std::size_t nt = static_cast<std::size_t>(std::max<std::int32_t>(a_.args.nt, 0));
  if (scratch_.size() != nt) scratch_.assign(nt, 0.0);
  if (nt > 0) std::fill(h, h + nt, 0.0);
  if (!cells_.spectral()) return elements(x, y, z, delay, h, level, i, i + 1);
  // The box of the one element, as an array of it alone has it.
  const Box box = surface_box((*surfaces_)[static_cast<std::size_t>(i)].layout());
  return cells_.gather_checked(box, x, y, z, h, level, [&](std::int32_t lvl) {
    return elements(x, y, z, delay, h, lvl, i, i + 1);
  });
}

std::int32_t ArrayKernel::elements(double x, double y, double z, double delay, double* h,
                                   std::int32_t level, std::int32_t first, std::int32_t end) {
  const std::size_t nt = scratch_.size();
  // "off" writes nothing: these stand for it throughout.
  double focus = 0, steer = 0, weight = 1;
  const bool cylinder = a_.shape == ElementShape::CylindF || a_.shape == ElementShape::CylindD;
  const ElementCentres centres{a_.cx, a_.cy, a_.cz, a_.n};
  std::int32_t result = 0;
  for (std::int32_t i = first; i < end; ++i) {
    double xc, yc, zc;
    element_centre(centres, i, xc, yc, zc);
    const ElementLaws& l = a_.laws;
    focus_delay(l.focus, l.focus == FOCUS_UD ? l.element_delays[i] : l.F, xc, yc, extent_.xmax,
                extent_.ymax, extent_.rmax, a_.args.cp, focus);
    steer_delay(l.steer, l.theta, l.phi, xc, yc, extent_.xmax, extent_.ymax, extent_.rmax,
                a_.args.cp, steer);
    apod_weight(l.apod_on, l.apod, i, l.weights, xc, yc, extent_.rmax, l.p, weight);
    if (skip_unweighted_ && weight == 0) continue;
    // Amplitudes v * w * (dx * dy) / (2 pi d) ... for flat elements, (dA * v) * w * vis / ...
    // for cylinders.
    const double strength =
        cylinder ? cell_strength_ * weight : a_.args.v * weight * cell_strength_;
    // The scratch column is zero outside the samples the element wrote, and adding zeros changes
    // no sample of the point's column (which starts at +0 and so is never -0): only the span is
    // added, then cleared for the next element.
    CellKernel::Span span{static_cast<std::int32_t>(nt), 0};
    const std::int32_t res =
        cells_.element((*surfaces_)[static_cast<std::size_t>(i)], x, y, z, delay, focus + steer,
                       strength, scratch_.data(), level, &span);
    if (span.lo < span.hi) {
      const auto lo = static_cast<std::size_t>(span.lo);
      const auto n = static_cast<std::size_t>(span.hi - span.lo);
      add_column(scratch_.data() + lo, h + lo, n);
      std::fill(scratch_.data() + lo, scratch_.data() + lo + n, 0.0);
    }
    if (res != 0) result = res;
  }
  return result;
}

}  // namespace vemba
