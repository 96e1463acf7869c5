#include "arrays.h"

#include <algorithm>
#include <cmath>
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

SurfaceSpec element_surface(const ArrayCall& a, std::int32_t i) {
  SurfaceSpec s;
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
    const SurfaceSpec s = element_surface(a, i);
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

void read_focusing(const mxArray* const prhs[], const ArrayTexts& texts, ArrayCall& a) {
  if (!mxIsChar(prhs[6])) host_error("Argument 7 must be a string");
  static const char* const methods[] = {"off", "x", "y", "xy", "x+y", "ud"};
  const int k = match_option(prhs[6], methods, 6);
  check_double(prhs[7], 8);
  if (k == 5) {
    if (count(prhs[7]) != static_cast<std::size_t>(a.n)) {
      console_print("The time delay vector (argument 8) for user defined ('ud') focusing\n");
      host_error("delays must have the same length as the number of array elements.!");
    }
    a.focus = FOCUS_UD;
    a.element_delays = mxGetPr(prhs[7]);
    return;
  }
  if (count(prhs[7]) != 1) host_error(texts.arg8);
  a.F = mxGetPr(prhs[7])[0];
  if (k < 0) host_error("Unknown focusing method!");
  a.focus = FOCUS_OFF + k;
}

void read_steering(const mxArray* const prhs[], const ArrayTexts& texts, ArrayCall& a) {
  if (!mxIsChar(prhs[8])) host_error("Argument 9 must be a string");
  static const char* const methods[] = {"off", "x", "y", "xy"};
  const int k = match_option(prhs[8], methods, 4);
  if (k < 0) host_error(texts.unknown_steer);
  a.steer = STEER_OFF + k;
  const double* angles = check_vector(prhs[9], 10, 2, texts.arg10);
  a.theta = angles[0];
  a.phi = angles[1];
}

void read_apodization(const mxArray* const prhs[], const ArrayTexts& texts, ArrayCall& a) {
  if (!mxIsChar(prhs[10])) host_error("Argument 11 must be a string");
  static const char* const methods[] = {"off",    "ud",     "triangle", "gauss",
                                        "raised", "simply", "clamped"};
  const int k = match_option(prhs[10], methods, 7);
  if (k == 1) {
    check_double(prhs[11], 12);
    if (count(prhs[11]) != static_cast<std::size_t>(a.n))
      host_error(
          "The length of argument 12 (apodization vector) must be the same as the number of "
          "array elements!");
    a.weights = mxGetPr(prhs[11]);
  }
  if (k < 0) host_error(texts.unknown_apod);
  a.apod_on = k != 0;
  a.apod = k == 0 ? APOD_UD : APOD_UD + (k - 1);
  check_double(prhs[12], 13);
  if (count(prhs[12]) != 1) host_error("Argument 13 must be a scalar");
  a.p = mxGetPr(prhs[12])[0];
}

}  // namespace

ArrayCall read_array(const mxArray* const prhs[], ElementShape shape, const ArrayTexts& texts) {
  ArrayCall a;
  a.shape = shape;
  read_points(prhs, a.args);
  read_geometry(prhs, shape, texts, a);
  check_double(prhs[2], 3);
  if (mxGetN(prhs[2]) != 3 ||
      mxGetM(prhs[2]) > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    host_error(texts.arg3);
  a.n = static_cast<std::int32_t>(mxGetM(prhs[2]));
  const double* c = mxGetPr(prhs[2]);
  a.cx = c;
  a.cy = c + a.n;
  a.cz = c + 2 * static_cast<std::size_t>(a.n);
  read_sampling(prhs, a.args, Sides::Both, 4);
  if (too_fine(a)) host_error("Argument 4 holds cell sizes dx and dy too small for the elements!");
  read_delay_material(prhs, a.args, 5);
  read_focusing(prhs, texts, a);
  read_steering(prhs, texts, a);
  read_apodization(prhs, texts, a);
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

ArrayKernel::ArrayKernel(const ArrayCall& a, Isa isa)
    : a_(a),
      extent_(array_extent(a.cx, a.cy, a.n)),
      cells_(nullptr, {a.args.dt, a.args.nt, a.args.v, a.args.cp, a.args.alpha, 0}, isa) {
  // The elements share the table budget of one surface.
  auto surfaces = std::make_shared<std::vector<Surface>>();
  surfaces->reserve(static_cast<std::size_t>(a.n));
  const std::size_t budget = Surface::TABLE_CELLS / std::max<std::size_t>(1, a.n);
  for (std::int32_t i = 0; i < a.n; ++i) surfaces->emplace_back(element_surface(a, i), budget);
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
  // "off" writes nothing: these stand for it throughout.
  double focus = 0, steer = 0, weight = 1;
  const bool cylinder = a_.shape == ElementShape::CylindF || a_.shape == ElementShape::CylindD;
  const ElementCentres centres{a_.cx, a_.cy, a_.cz, a_.n};
  std::int32_t result = 0;
  for (std::int32_t i = 0; i < a_.n; ++i) {
    double xc, yc, zc;
    element_centre(centres, i, xc, yc, zc);
    focus_delay(a_.focus, a_.focus == FOCUS_UD ? a_.element_delays[i] : a_.F, xc, yc, extent_.xmax,
                extent_.ymax, extent_.rmax, a_.args.cp, focus);
    steer_delay(a_.steer, a_.theta, a_.phi, xc, yc, extent_.xmax, extent_.ymax, extent_.rmax,
                a_.args.cp, steer);
    apod_weight(a_.apod_on, a_.apod, i, a_.weights, xc, yc, extent_.rmax, a_.p, weight);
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
