/*
 * Turns a plug-in's array arguments into an Aperture and a Firing, and reduces a Firing to one
 * time range per element. The order of calls matters: read_geometry takes the expected length from
 * ap.shape, and read_firing needs the element count that read_aperture_centres finds. Centres,
 * delays and weights stay in the host's arrays, which must outlive the structs; the geometry is
 * copied.
 */
#include "aperture.h"

#include <cmath>
#include <string>

#include "frame.h"

namespace vemba {

namespace {

std::string argument(int pos) { return "Argument " + std::to_string(pos); }

}  // namespace

WindowShape read_shape(const mxArray* a, int pos, bool singles, const char* unknown_msg) {
  if (!mxIsChar(a)) host_error((argument(pos) + " must be a string").c_str());
  static const char* const names[] = {"rect", "circ", "cylind_f", "cylind_d",
                                      "line", "sphere_f", "sphere_d"};
  static const WindowShape shapes[] = {WindowShape::Rect,    WindowShape::Circ,
                                       WindowShape::CylindF, WindowShape::CylindD,
                                       WindowShape::Line,    WindowShape::SphereF,
                                       WindowShape::SphereD};
  // The index found in names picks from shapes, so both lists must keep the same order, with the
  // four array shapes first.
  const int k = match_option(a, names, singles ? 7 : 4);
  if (k < 0) host_error(unknown_msg);
  return shapes[k];
}

void read_geometry(const mxArray* a, int pos, Aperture& ap) {
  const int n = geometry_length(ap.shape);
  const std::string length = argument(pos) + " must be a vector of length " + std::to_string(n) + "!";
  const double* g = check_vector(a, pos, static_cast<std::size_t>(n), length.c_str());
  for (int k = 0; k < n; ++k) {
    if (!std::isfinite(g[k]))
      host_error((argument(pos) + " must hold finite element dimensions!").c_str());
    ap.g[k] = g[k];
  }
  // The cylinder's rows lie on an arc of the chord B: there is none beyond the diameter.
  const bool cylinder = ap.shape == WindowShape::CylindF || ap.shape == WindowShape::CylindD;
  // Signs are ignored: with R = -10, a chord of 20 passes and 20.5 is refused.
  if (cylinder && !(std::fabs(ap.g[1]) <= 2 * std::fabs(ap.g[2])))
    host_error((argument(pos) + " must hold a chord B of at most 2R!").c_str());
}

void read_aperture_centres(const mxArray* a, int pos, bool empty_single, const char* msg,
                           Aperture& ap) {
  check_double(a, pos);
  if (empty_single && mxGetNumberOfElements(a) == 0) {
    // Without centres, Aperture::centre gives 0 on each axis.
    ap.centres = nullptr;
    ap.n = 1;
    return;
  }
  ap.n = check_points(a, pos, msg);
  ap.centres = mxGetPr(a);
}

Firing read_firing(const mxArray* tau, int tau_pos, const mxArray* w, int w_pos, std::int32_t n) {
  Firing f;
  f.n = n;
  if (tau) check_double(tau, tau_pos);
  if (tau && mxGetNumberOfElements(tau) != 0) {
    if (mxGetM(tau) != static_cast<std::size_t>(n) || mxGetN(tau) < 1 ||
        mxGetN(tau) > static_cast<std::size_t>(INT32_MAX))
      host_error((argument(tau_pos) + " must have one row per element!").c_str());
    f.tau = mxGetPr(tau);
    f.transmits = static_cast<std::int32_t>(mxGetN(tau));
  }
  if (!w) return f;
  check_double(w, w_pos);
  if (mxGetNumberOfElements(w) != 0) {
    const std::size_t cols = mxGetN(w);
    // One column of weights serves every transmit. For 64 elements and a 64 x 3 TAU, W may be 64 x
    // 1 or 64 x 3 but not 64 x 2; without TAU, a 64 x 2 W sets two transmits.
    const bool fits = mxGetM(w) == static_cast<std::size_t>(n) &&
                      (cols == 1 || !f.tau || cols == static_cast<std::size_t>(f.transmits)) &&
                      cols <= static_cast<std::size_t>(INT32_MAX);
    if (!fits)
      host_error((argument(w_pos) +
                  " must have one row per element and one column or one per transmit!")
                     .c_str());
    f.w = mxGetPr(w);
    f.w_per_transmit = cols != 1;
    if (!f.tau) f.transmits = static_cast<std::int32_t>(cols);
  }
  return f;
}

void firing_ranges(const Firing& f, FiringRange* out) {
  for (std::int32_t i = 0; i < f.n; ++i) {
    // The range starts inverted, so the first delay that counts replaces both ends. Delays 2, 5, 1
    // with weights 1, 0, 1 give first 1 and last 2.
    FiringRange r{INFINITY, -INFINITY};
    for (std::int32_t t = 0; t < f.transmits; ++t) {
      if (f.weight(i, t) == 0) continue;
      const double d = f.delay(i, t);
      if (d < r.first) r.first = d;
      if (d > r.last) r.last = d;
    }
    out[i] = r;
  }
}

}  // namespace vemba
