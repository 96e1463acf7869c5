/*
 * Describes flat, focused, spherical and cylindrical sound sources as a SurfaceLayout and turns
 * each into a CellKernel that computes a field point's response. There are two ways in. The read
 * functions check the host's arguments and fill a Piston, whose kernel() builds the CellKernel on
 * request; the functions ending in _kernel take plain numbers and compute one point through
 * one_point. Both use the same surface builders and strength(), so a change to a layout reaches
 * both. The readers rely on host_error not returning, since the values they test are used straight
 * after.
 */
#include "pistons.h"

#include <cmath>

#include "array.h"

namespace vemba {

// Takes full side lengths and stores half of them: a = 10 gives half_x = 5. The focused and
// cylindrical builders start from this layout and override fields, so a new default set here
// reaches them too.
SurfaceLayout rect_surface(double a, double b, double dx, double dy) {
  SurfaceLayout s;
  s.outline = Outline::Rectangle;
  s.half_x = a / 2;
  s.half_y = b / 2;
  s.dx = dx;
  s.dy = dy;
  return s;
}

// R is already a half-extent and is stored undivided, unlike the sides of a rectangle. read_circ_f
// relies on this when it takes the radius back from half_x.
SurfaceLayout circ_surface(double R, double dx, double dy) {
  SurfaceLayout s;
  s.outline = Outline::Disc;
  s.half_x = s.half_y = R;
  s.dx = dx;
  s.dy = dy;
  return s;
}

// half_y and dy keep the defaults of SurfaceLayout, as a line has no extent in y.
SurfaceLayout line_surface(double a, double dx) {
  SurfaceLayout s;
  s.outline = Outline::Line;
  s.half_x = a / 2;
  s.dx = dx;
  return s;
}

SurfaceLayout rect_f_surface(double a, double b, double dx, double dy, std::int32_t focus, double F,
                             double cp) {
  SurfaceLayout s = rect_surface(a, b, dx, dy);
  s.steps = Steps::Counted;
  s.z_before_y = true;
  s.focus = focus;
  s.F = F;
  s.ref_x = a;
  s.ref_y = b;
  // The reference for the radius is the full diagonal, not half of it: sides 3 and 4 give ref_r =
  // 5, while half_x is 1.5.
  s.ref_r = std::sqrt(a * a + b * b);
  s.cp = cp;
  return s;
}

// Unlike the focused rectangle, this layout leaves steps at its default, and all three reference
// lengths are the radius.
SurfaceLayout circ_f_surface(double R, double dx, double dy, std::int32_t focus, double F,
                             double cp) {
  SurfaceLayout s = circ_surface(R, dx, dy);
  s.z_before_y = true;
  s.focus = focus;
  s.F = F;
  s.ref_x = s.ref_y = s.ref_r = R;
  s.cp = cp;
  return s;
}

// The cap keeps the disc's outline, with R as the radius of its rim; Rcurv only bends the surface,
// and lift tells which way.
SurfaceLayout sphere_surface(double R, double Rcurv, double dx, double dy, Lift lift) {
  SurfaceLayout s = circ_surface(R, dx, dy);
  s.lift = lift;
  s.curvature = Rcurv;
  return s;
}

SurfaceLayout cylind_surface(double a, double b, double R, double dx, double dy, Lift lift) {
  SurfaceLayout s = rect_surface(a, b, dx, dy);
  s.outline = Outline::Arc;
  s.lift = lift;
  s.curvature = R;
  // Depth of the arc between its middle and the edge of the chord b: R = 5 and b = 6 give 5 -
  // sqrt(25 - 9) = 1. A chord wider than 2R makes the root NaN, and phimax with it.
  const double zedge = R - std::sqrt(R * R - (b / 2) * (b / 2));
  // Half the opening angle; R - zedge is the distance from the axis to the chord. The example
  // above gives atan(3 / 4), about 0.644 rad. At b = 2R that distance is 0, the quotient is
  // infinite and atan returns pi / 2, a half cylinder.
  s.phimax = std::atan((b / 2) / (R - zedge));
  s.dphi = std::asin(dy / R);
  return s;
}

namespace {

// The cells' strength: the cell area times v, (dx * dy) * v flat and ((R * dx) * dphi) * v on a
// cylinder (a cap's cells have areas of their own).
double strength(const SurfaceLayout& s, const SirArgs& a) {
  // The arc length R * dphi takes the place of dy and is slightly longer: R = 5 and dy = 0.5 give
  // dphi of about 0.10017 and a cell about 0.5008 long.
  if (s.outline == Outline::Arc) return s.curvature * a.dx * s.dphi * a.v;
  return a.dx * a.dy * a.v;
}

}  // namespace

CellKernel Piston::kernel(Isa isa, AttPath path) const {
  // Works on a copy because the gradients depend on the cell model in args, and this method must
  // leave the Piston unchanged.
  SurfaceLayout s = surface;
  s.gradients = args.cells != CellModel::Point;
  return CellKernel(std::make_shared<const Surface>(s),
                    {args.dt, args.nt, args.v, args.cp, args.alpha, strength(surface, args), false,
                     path, ATT_BUDGET, args.cells},
                    isa);
}

namespace {

const char* const TOO_FINE_SIDES =
    "Argument 3 holds cell sizes dx and dy too small for the piston sides!";
const char* const TOO_FINE_RADIUS =
    "Argument 3 holds cell sizes dx and dy too small for the radius!";

// The caller words the shape error, so each entry point keeps its own text; a and b are written
// only once both sides have proved finite.
void read_sides(const mxArray* const prhs[], const char* geometry_msg, double& a, double& b) {
  const double* ab = check_vector(prhs[1], 2, 2, geometry_msg);
  if (!std::isfinite(ab[0]) || !std::isfinite(ab[1]))
    host_error("Argument 2 must hold finite piston sides!");
  a = ab[0];
  b = ab[1];
}

// R^2 must be finite too: a row's half-width is sqrt(R^2 - ys^2).
double read_radius(const mxArray* const prhs[]) {
  const double R = check_scalar(prhs[1], 2, "Argument 2 must be a scalar!");
  // Testing the square also rejects a radius that is finite itself: R = 1e200 overflows to
  // infinity when squared.
  if (!std::isfinite(R * R)) host_error("Argument 2 must hold a finite radius!");
  return R;
}

// The focusing method (argument 6) and the focal distance (argument 7).
void read_focus(const mxArray* const prhs[], std::int32_t& focus, double& F) {
  if (!mxIsChar(prhs[5])) host_error("Argument 6 must be a string");
  // The order must match the focus constants that follow FOCUS_OFF, because the index is added to
  // it: "xy" is entry 3 and becomes FOCUS_OFF + 3.
  static const char* const methods[] = {"off", "x", "y", "xy", "x+y"};
  const int k = match_option(prhs[5], methods, 5);
  if (k < 0) host_error("Unknown focusing method!");
  focus = FOCUS_OFF + k;
  // Read whatever the method, so argument 7 must be a valid scalar even with "off".
  F = check_scalar(prhs[6], 7, "Argument 7 must be a scalar!");
}

// Arguments 1 to 5 of a rectangle, with its sides.
Piston read_rect_sides(const mxArray* const prhs[], const char* geometry_msg, double& a,
                       double& b) {
  Piston p;
  read_points(prhs, p.args);
  read_sides(prhs, geometry_msg, a, b);
  read_sampling(prhs, p.args);
  // Must follow read_sampling, which supplies dx and dy. The surface is left to the caller, as
  // plain and focused rectangles need different layouts.
  if (Surface::too_fine(a, p.args.dx) || Surface::too_fine(b, p.args.dy))
    host_error(TOO_FINE_SIDES);
  read_delay_material(prhs, p.args);
  return p;
}

}  // namespace

Piston read_rect(const mxArray* const prhs[], const char* geometry_msg) {
  double a, b;
  Piston p = read_rect_sides(prhs, geometry_msg, a, b);
  p.surface = rect_surface(a, b, p.args.dx, p.args.dy);
  return p;
}

Piston read_circ(const mxArray* const prhs[]) {
  Piston p;
  read_points(prhs, p.args);
  const double R = read_radius(prhs);
  read_sampling(prhs, p.args);
  // too_fine takes the whole extent, hence the diameter here where a rectangle passes its full
  // side.
  if (Surface::too_fine(2 * R, p.args.dx) || Surface::too_fine(2 * R, p.args.dy))
    host_error(TOO_FINE_RADIUS);
  read_delay_material(prhs, p.args);
  p.surface = circ_surface(R, p.args.dx, p.args.dy);
  return p;
}

Piston read_line(const mxArray* const prhs[]) {
  Piston p;
  read_points(prhs, p.args);
  const double a = check_scalar(prhs[1], 2, "Argument 2 must be a scalar!");
  if (!std::isfinite(a)) host_error("Argument 2 must hold a finite length!");
  // Only the x sampling is asked for, and only dx is held against the length.
  read_sampling(prhs, p.args, Sides::X);
  if (Surface::too_fine(a, p.args.dx))
    host_error("Argument 3 holds a cell size dx too small for the line length!");
  read_delay_material(prhs, p.args);
  p.surface = line_surface(a, p.args.dx);
  return p;
}

Piston read_rect_f(const mxArray* const prhs[]) {
  double a, b;
  Piston p = read_rect_sides(prhs, "Argument 2 must be a 2 element vector!", a, b);
  std::int32_t focus;
  double F;
  read_focus(prhs, focus, F);
  // Built last, because the layout stores its own copy of cp from p.args.
  p.surface = rect_f_surface(a, b, p.args.dx, p.args.dy, focus, F, p.args.cp);
  return p;
}

Piston read_circ_f(const mxArray* const prhs[]) {
  Piston p = read_circ(prhs);
  std::int32_t focus;
  double F;
  read_focus(prhs, focus, F);
  // Replaces the plain disc that read_circ made; half_x still holds the radius undivided.
  p.surface = circ_f_surface(p.surface.half_x, p.args.dx, p.args.dy, focus, F, p.args.cp);
  return p;
}

Piston read_sphere(const mxArray* const prhs[], Lift lift) {
  Piston p;
  read_points(prhs, p.args);
  const double* g = check_vector(prhs[1], 2, 2, "Argument 2 must be a vector of length 2!");
  const double R = g[0], Rcurv = g[1];
  // R^2 must be finite too: a row's half-width is sqrt(R^2 - ys^2).
  if (!std::isfinite(R * R) || !std::isfinite(Rcurv))
    host_error("Argument 2 must hold a finite radius and radius of curvature!");
  read_sampling(prhs, p.args);
  // The cell sizes are held against the flat diameter of the rim, not the longer path over the
  // curved cap.
  if (Surface::too_fine(2 * R, p.args.dx) || Surface::too_fine(2 * R, p.args.dy))
    host_error(TOO_FINE_RADIUS);
  read_delay_material(prhs, p.args);
  p.surface = sphere_surface(R, Rcurv, p.args.dx, p.args.dy, lift);
  return p;
}

Piston read_cylind(const mxArray* const prhs[], Lift lift) {
  Piston p;
  read_points(prhs, p.args);
  const double* g = check_vector(prhs[1], 2, 3, "Argument 2 must be a vector of length 3!");
  const double a = g[0], b = g[1], R = g[2];
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(R))
    host_error("Argument 2 must hold a finite size and radius!");
  read_sampling(prhs, p.args);
  p.surface = cylind_surface(a, b, R, p.args.dx, p.args.dy, lift);
  // A chord wider than the diameter is not rejected here. Both values are kept for check_chord,
  // which the caller runs with its own message; until then phimax may be NaN.
  p.chord = b;
  p.radius = R;
  // Rows advance by dphi (no row when dy > R makes it NaN); one that rounds to 0 never would.
  const SurfaceLayout& s = p.surface;
  // In y the extent is an angle: 2 * phimax divided into steps of dphi. R = 5, b = 6 and dy = 0.5
  // give about 1.287 / 0.1002, nearly 13 rows.
  if (Surface::too_fine(a, p.args.dx) || Surface::too_fine(2 * s.phimax, s.dphi) || s.dphi == 0)
    host_error("Argument 3 holds cell sizes dx and dy too small for the cylinder!");
  read_delay_material(prhs, p.args);
  return p;
}

// A chord equal to the diameter passes: with a radius of 5, 10 is accepted and 10.1 is not. When
// p.args.no is 0 no chord is refused.
void check_chord(const Piston& p, const char* message) {
  if (p.args.no > 0 && p.chord > 2 * p.radius) host_error(message);
}

namespace {

std::int32_t one_point(const SurfaceLayout& s, double x, double y, double z, double dx, double dy,
                       double dt, std::int32_t nt, double delay, double v, double cp, double alpha,
                       double* h, std::int32_t level) {
  // Carries just the three values that strength() reads; the other fields stay at their defaults.
  SirArgs a;
  a.dx = dx;
  a.dy = dy;
  a.v = v;
  // Surface and kernel are built anew for each call, so many points on one source cost less
  // through a single CellKernel from Piston::kernel.
  CellKernel k(std::make_shared<const Surface>(s), {dt, nt, v, cp, alpha, strength(s, a)});
  return k(x, y, z, delay, h, level);
}

std::int32_t one_cylinder(Lift lift, double x, double y, double z, double a, double b, double R,
                          double dx, double dy, double dt, std::int32_t nt, double delay, double v,
                          double cp, double alpha, double* h, std::int32_t level) {
  // Tested before the layout is built, since a wider chord would put NaN in its angles. Unlike
  // check_chord, this test has no exemption.
  if (b > 2 * R)
    host_error(lift == Lift::Concave
                   ? "Error in vembacylind_f: the y-size, b, must be less than the diameter 2R!\n"
                   : "Error in vembacylind_d: the y-size, b, must be less than the diameter 2R!\n");
  return one_point(cylind_surface(a, b, R, dx, dy, lift), x, y, z, dx, dy, dt, nt, delay, v, cp,
                   alpha, h, level);
}

}  // namespace

std::int32_t rect_kernel(double x, double y, double z, double a, double b, double dx, double dy,
                         double dt, std::int32_t nt, double delay, double v, double cp,
                         double alpha, double* h, std::int32_t level) {
  return one_point(rect_surface(a, b, dx, dy), x, y, z, dx, dy, dt, nt, delay, v, cp, alpha, h,
                   level);
}

std::int32_t circ_kernel(double x, double y, double z, double R, double dx, double dy, double dt,
                         std::int32_t nt, double delay, double v, double cp, double alpha,
                         double* h, std::int32_t level) {
  return one_point(circ_surface(R, dx, dy), x, y, z, dx, dy, dt, nt, delay, v, cp, alpha, h, level);
}

// dy does not enter the layout but still scales the result, because strength() multiplies dx * dy
// * v for a line too.
std::int32_t line_kernel(double x, double y, double z, double a, double dx, double dy, double dt,
                         std::int32_t nt, double delay, double v, double cp, double alpha,
                         double* h, std::int32_t level) {
  return one_point(line_surface(a, dx), x, y, z, dx, dy, dt, nt, delay, v, cp, alpha, h, level);
}

// cp is used twice, in the layout for the focusing and in the kernel itself, so both see the same
// value.
std::int32_t rect_f_kernel(double x, double y, double z, double a, double b, double dx, double dy,
                           double dt, std::int32_t nt, double delay, double v, double cp,
                           double alpha, std::int32_t focus, double F, double* h,
                           std::int32_t level) {
  return one_point(rect_f_surface(a, b, dx, dy, focus, F, cp), x, y, z, dx, dy, dt, nt, delay, v,
                   cp, alpha, h, level);
}

std::int32_t circ_f_kernel(double x, double y, double z, double R, double dx, double dy, double dt,
                           std::int32_t nt, double delay, double v, double cp, double alpha,
                           std::int32_t focus, double F, double* h, std::int32_t level) {
  return one_point(circ_f_surface(R, dx, dy, focus, F, cp), x, y, z, dx, dy, dt, nt, delay, v, cp,
                   alpha, h, level);
}

// Differs from sphere_d_kernel only in the lift, Concave here and Convex there.
std::int32_t sphere_f_kernel(double x, double y, double z, double R, double Rcurv, double dx,
                             double dy, double dt, std::int32_t nt, double delay, double v,
                             double cp, double alpha, double* h, std::int32_t level) {
  return one_point(sphere_surface(R, Rcurv, dx, dy, Lift::Concave), x, y, z, dx, dy, dt, nt, delay,
                   v, cp, alpha, h, level);
}

std::int32_t sphere_d_kernel(double x, double y, double z, double R, double Rcurv, double dx,
                             double dy, double dt, std::int32_t nt, double delay, double v,
                             double cp, double alpha, double* h, std::int32_t level) {
  return one_point(sphere_surface(R, Rcurv, dx, dy, Lift::Convex), x, y, z, dx, dy, dt, nt, delay,
                   v, cp, alpha, h, level);
}

// The lift passed here also selects the error text in one_cylinder, so it must agree with the
// function's name in that message.
std::int32_t cylind_f_kernel(double x, double y, double z, double a, double b, double R, double dx,
                             double dy, double dt, std::int32_t nt, double delay, double v,
                             double cp, double alpha, double* h, std::int32_t level) {
  return one_cylinder(Lift::Concave, x, y, z, a, b, R, dx, dy, dt, nt, delay, v, cp, alpha, h,
                      level);
}

std::int32_t cylind_d_kernel(double x, double y, double z, double a, double b, double R, double dx,
                             double dy, double dt, std::int32_t nt, double delay, double v,
                             double cp, double alpha, double* h, std::int32_t level) {
  return one_cylinder(Lift::Convex, x, y, z, a, b, R, dx, dy, dt, nt, delay, v, cp, alpha, h,
                      level);
}

}  // namespace vemba
