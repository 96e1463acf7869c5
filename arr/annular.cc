/*
 * Reads an annular array call and computes each point's response from whole discs. For a point,
 * the kernel fills one column per radius, then subtracts neighbouring columns to form rings, which
 * are shifted, weighted and summed into the output. With attenuation the discs also carry
 * truncation bounds and masses; if the summed bound is too large beside the peak, the discs are
 * computed a second time with a tighter tolerance. Disc columns are scratch state of one kernel
 * copy, overwritten at each point, so the rings must be formed before the next point starts.
 */
#include "annular.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console.h"
#include "pistons.h"

namespace vemba {
namespace {

std::size_t count(const mxArray* a) { return mxGetM(a) * mxGetN(a); }

}  // namespace

AnnularCall read_annular(const mxArray* const prhs[]) {
  AnnularCall a;
  a.args.no = check_points(
      prhs[0], 1,
      "Argument 1 to vemba_arr_annu must be a (number of observation points) x 3 matrix!");
  a.args.points = mxGetPr(prhs[0]);
  check_double(prhs[1], 2);
  if (mxGetM(prhs[1]) > 1 && mxGetN(prhs[1]) > 1)
    host_error("Argument 2 must a vector (number of array elements)");
  // Tested on the full-width count, because the cast below would otherwise narrow a larger one.
  if (count(prhs[1]) > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    host_error("Argument 2 must a vector (number of array elements)");
  a.n = static_cast<std::int32_t>(count(prhs[1]));
  a.radii = mxGetPr(prhs[1]);
  // Every radius is a disc of rows and cells: R^2 must be finite (a row's half-width is
  // sqrt(R^2 - ys^2)).
  for (std::int32_t i = 0; i < a.n; ++i)
    if (!std::isfinite(a.radii[i] * a.radii[i])) host_error("Argument 2 must hold finite radii!");
  // Has to come before the loop below, which compares each disc's diameter with dx and dy.
  read_sampling(prhs, a.args);
  for (std::int32_t i = 0; i < a.n; ++i)
    if (Surface::too_fine(2 * a.radii[i], a.args.dx) ||
        Surface::too_fine(2 * a.radii[i], a.args.dy))
      host_error("Argument 3 holds cell sizes dx and dy too small for the radii!");
  read_delay_material(prhs, a.args);

  if (!mxIsChar(prhs[5])) host_error("Argument 6 must be a string");
  static const char* const focusing[] = {"off", "on", "ud"};
  // The index follows the order of the list, and a negative one means no match. It becomes the
  // focus code as off 0 to 1, on 1 to 2, and ud 2 to 6.
  const int f = match_option(prhs[5], focusing, 3);
  check_double(prhs[6], 7);
  if (f == 2) {
    if (count(prhs[6]) != static_cast<std::size_t>(a.n)) {
      console_print("The time delay vector (argument 7) for user defined ('ud') focusing\n");
      host_error("delays must have the same length as the number of array elements.!");
    }
    a.focus = 6;
    a.element_delays = mxGetPr(prhs[6]);
  } else {
    // The length is tested before the method name, so a bad length is the error reported when both
    // are wrong. The scalar is required with focusing off too.
    if (count(prhs[6]) != 1) host_error("Argument 7 must be a scalar!");
    a.F = mxGetPr(prhs[6])[0];
    if (f < 0) host_error("Unknown focusing method!");
    a.focus = f + 1;
  }

  if (!mxIsChar(prhs[7])) host_error("Argument 8 must be a string");
  static const char* const apodization[] = {"off",    "ud",     "triangle", "gauss",
                                            "raised", "simply", "clamped"};
  const int k = match_option(prhs[7], apodization, 7);
  if (k == 1) {
    check_double(prhs[8], 9);
    if (count(prhs[8]) != static_cast<std::size_t>(a.n))
      host_error(
          "The length of argument 9 (apodization vector) must be the same as the number of array "
          "elements!");
    a.weights = mxGetPr(prhs[8]);
  }
  if (k < 0) host_error("Unknown apodization method!");
  a.apod_on = k != 0;
  // Drops "off" from the numbering, so "ud" (1) becomes law 0 and "clamped" (6) becomes law 5.
  // "off" also gives 0, which is why apod_on has to be consulted first.
  a.apod = k == 0 ? 0 : k - 1;
  check_double(prhs[9], 10);
  if (count(prhs[9]) != 1) host_error("Argument 10 must be a scalar");
  a.p = mxGetPr(prhs[9])[0];
  return a;
}

// The caller's weight is left as it was when apodization is off, so the caller must initialise it.
// For A = 3 and Aref = 6, triangle gives 0.5, simply 0.75 and clamped 0.5625.
void annular_weight(const AnnularCall& a, std::int32_t j, double A, double Aref, double& weight) {
  if (!a.apod_on) return;
  const double pi = 4 * std::atan(1.0);
  switch (a.apod) {
    case 0:
      // Indexed by element, not by radius. The vector is as long as the radii, and there are never
      // more elements than radii, so j stays in range.
      weight = a.weights[j];
      break;
    case 1:
      weight = 1 - std::fabs(A) / Aref;
      break;
    case 2:
      weight = std::exp(-(A * a.p * A) / (Aref * Aref));
      break;
    case 3:
      weight = std::cos(pi * A / Aref) + a.p;
      break;
    case 4:
      weight = 1 - A * A / (Aref * Aref);
      break;
    case 5: {
      const double s = 1 - A * A / (Aref * Aref);
      weight = s * s;
      break;
    }
    default:
      break;
  }
}

// Builds the surfaces once, in the order of the radii, so that disc, box, column, bound and mass
// share one index.
AnnularKernel::AnnularKernel(const AnnularCall& a, Isa isa, AttPath path)
    : a_(a),
      cells_(nullptr,
             {a.args.dt, a.args.nt, a.args.v, a.args.cp, a.args.alpha, 0, true, path, ATT_BUDGET,
              a.args.cells},
             isa) {
  auto discs = std::make_shared<std::vector<Surface>>();
  discs->reserve(static_cast<std::size_t>(a.n));
  // The discs split one table allowance equally; the lower limit of 1 avoids a division by zero
  // when there are no radii.
  const std::size_t budget = Surface::TABLE_CELLS / std::max<std::size_t>(1, a.n);
  for (std::int32_t i = 0; i < a.n; ++i) {
    SurfaceLayout s = circ_surface(a.radii[i], a.args.dx, a.args.dy);
    // Must be set before the surface is constructed from the layout on the next line.
    s.z_before_y = true;
    discs->emplace_back(s, budget);
    if (cells_.spectral()) boxes_.push_back(surface_box(s));
  }
  // From here on the surfaces are const, which lets copies of the kernel share them while each
  // fills its own columns.
  discs_ = std::move(discs);
}

// Without attenuation one pass over the discs is enough. With it, a first pass yields the sum
// together with its bound, and a second follows only if that bound exceeds 0.5e-10 of the peak.
// The status returned is that of the first pass.
std::int32_t AnnularKernel::operator()(double x, double y, double z, double delay, double* h,
                                       std::int32_t level) {
  const std::size_t nt = static_cast<std::size_t>(std::max<std::int32_t>(a_.args.nt, 0));
  std::fill(h, h + nt, 0.0);
  // With no radius there is no element (and no reference radius): the column stays zero.
  if (a_.n == 0) return 0;
  // The disc columns are made on first use, by the worker that uses them: a call without points
  // makes none. Without samples the columns are empty from the start, but the discs' bounds and
  // masses are still due.
  if (columns_.size() != nt * static_cast<std::size_t>(a_.n) ||
      bounds_.size() != static_cast<std::size_t>(a_.n)) {
    columns_.assign(nt * static_cast<std::size_t>(a_.n), 0.0);
    bounds_.assign(static_cast<std::size_t>(a_.n), 0.0);
    masses_.assign(static_cast<std::size_t>(a_.n), 0.0);
  }
  double mass = 0;
  if (!cells_.spectral()) {
    const std::int32_t result = discs(x, y, z, delay, level, 0, 0);
    rings(h, mass);
    return result;
  }
  const double tol = att_first_tolerance(a_.args.nt);
  const std::int32_t result = discs(x, y, z, delay, level, tol, 0);
  // The column was cleared above and no ring has been added yet, so a stopped point stays at zero.
  if (stopped_) return result;
  const double bound = rings(h, mass);
  const double peak = peak_magnitude(h, nt);
  if (bound > 0.5e-10 * peak) {
    // The rings are differences of discs: where they nearly cancel, every disc again (reporting
    // nothing) with the tolerance that brings the rings' bound to a quarter of that.
    std::fill(h, h + nt, 0.0);
    // The division by mass turns a limit on the sum into a tolerance per unit of mass: a peak of 2
    // and a mass of 8 give 6.25e-12. The columns, bounds and masses of the first pass are
    // replaced, so the rings are formed again from them.
    discs(x, y, z, delay, ERR_IGNORE, 0.25e-10 * peak / mass, 0);
    if (!stopped_) rings(h, mass);
  }
  return result;
}

std::int32_t AnnularKernel::discs(double x, double y, double z, double delay, std::int32_t level,
                                  double tol, int terms) {
  const std::size_t nt = static_cast<std::size_t>(std::max<std::int32_t>(a_.args.nt, 0));
  const auto column = [this, nt](std::int32_t i) {
    return columns_.data() + static_cast<std::size_t>(i) * nt;
  };
  // Every disc, the centre one only when r0 > 0; the cells of a disc have weight 1.
  std::int32_t result = 0;
  stopped_ = false;
  // Velocity times cell area, the factor common to all cells of all discs.
  const double strength = a_.args.v * 1 * (a_.args.dx * a_.args.dy);
  for (std::int32_t i = 0; i < a_.n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (i == 0 && a_.radii[0] == 0) {
      // The column still has to be cleared, because rings() reads it as the outer disc of element
      // 0 whether or not that disc exists.
      std::fill(column(0), column(0) + nt, 0.0);
      bounds_[0] = masses_[0] = 0;
      continue;
    }
    const Surface& disc = (*discs_)[k];
    std::int32_t res;
    if (cells_.spectral()) {
      const CellKernel::Gathered g =
          cells_.gather(boxes_[k], x, y, z, column(i), level, tol, terms, [&](std::int32_t lvl) {
            return cells_.element(disc, x, y, z, delay, 0, strength, column(i), lvl);
          });
      res = g.result;
      bounds_[k] = g.bound;
      masses_[k] = g.mass;
      if (g.stopped) stopped_ = true;
    } else {
      res = cells_.element(disc, x, y, z, delay, 0, strength, column(i), level);
    }
    // A later disc without a status does not erase an earlier one; among several, the last nonzero
    // status is returned.
    if (res != 0) result = res;
  }
  return result;
}

// Adds into h without clearing it, so the caller must have zeroed the column. It reads the
// columns, bounds and masses left by the latest discs() call.
double AnnularKernel::rings(double* h, double& mass) {
  const std::size_t nt = static_cast<std::size_t>(std::max<std::int32_t>(a_.args.nt, 0));
  const auto column = [this, nt](std::int32_t i) {
    return columns_.data() + static_cast<std::size_t>(i) * nt;
  };
  double bound = 0;
  mass = 0;
  // The elements' mean radii; the last one is the reference.
  const std::int32_t elements = (a_.n + 1) / 2;
  const auto mean = [this](std::int32_t j) {
    return j == 0 ? a_.radii[0] * 0.5 : (a_.radii[2 * j - 1] + a_.radii[2 * j]) * 0.5;
  };
  const double Aref = mean(elements - 1);
  double weight = 1.0;
  for (std::int32_t j = 0; j < elements; ++j) {
    const double A = mean(j);
    double w = 0;
    // Elements with a smaller mean radius are nearer the focus and wait longer, while the last one
    // gets 0. For Aref = 4, A = 0, F = 3 and cp = 1000, w is (5 - 3) * 1000 / 1000 = 2.
    if (a_.focus == 2)
      w = (std::sqrt(Aref * Aref + a_.F * a_.F) - std::sqrt(A * A + a_.F * a_.F)) * 1000 /
          a_.args.cp;
    else if (a_.focus == 6)
      w = a_.element_delays[j];
    annular_weight(a_, j, A, Aref, weight);
    // The ring moved s samples later, cut to the column: samples that would fall outside it are
    // dropped (also a shift that is not a number, or beyond the column either way).
    const double shift = std::trunc(w / a_.args.dt);
    // The comparison is negated so that NaN fails it too, and it precedes the cast because
    // converting a value that the integer cannot hold is undefined.
    if (!(std::fabs(shift) <= 2.0 * static_cast<double>(nt))) continue;
    const std::int64_t s = static_cast<std::int64_t>(shift) + 1;
    const std::int32_t outer_disc = j == 0 ? 0 : 2 * j;
    const double* outer = column(outer_disc);
    const double* inner = j == 0 ? nullptr : column(2 * j - 1);
    // These limits keep both m and m - s inside the column. With nt = 100, a quotient w / dt of
    // 2.7 gives s = 3, writing 3 to 99 from 0 to 96; -4.2 gives s = -3, writing 0 to 96 from 3 to
    // 99.
    const std::int64_t lo = std::max<std::int64_t>(0, s);
    const std::int64_t hi =
        std::min<std::int64_t>(static_cast<std::int64_t>(nt), static_cast<std::int64_t>(nt) + s);
    for (std::int64_t m = lo; m < hi; ++m) {
      const std::size_t k = static_cast<std::size_t>(m - s);
      const double ring = inner ? outer[k] - inner[k] : outer[k];
      h[m] = h[m] + weight * ring;
    }
    if (!bounds_.empty()) {
      const std::size_t o = static_cast<std::size_t>(outer_disc);
      // The errors of two subtracted discs can add up, so their bounds are summed although their
      // columns are subtracted. For the same reason the weight enters by magnitude.
      const double b = bounds_[o] + (j == 0 ? 0 : bounds_[o - 1]);
      const double m = masses_[o] + (j == 0 ? 0 : masses_[o - 1]);
      bound = bound + std::fabs(weight) * b;
      mass = mass + std::fabs(weight) * m;
    }
  }
  return bound;
}

}  // namespace vemba
