// The flat pistons, as surfaces of the common cell loop (cells.h): the rectangle, the disc, the
// line, and the rectangle and the disc fired with a focusing delay law.
//
//   rectangle  sides a along x and b along y, centred at the origin; centres by repeated addition
//              from -a/2 + dx/2 while <= a/2, rows likewise from -b/2 + dy/2 while <= b/2.
//   disc       radius R; rows from -R + dy/2 while <= R, the row at ys from -xl + dx/2 while
//              <= xl, xl = sqrt(R^2 - ys^2); both by repeated addition.
//   line       length a along x: one row at y = 0 of segments as the rectangle's; dy is the
//              strip's width and only scales the amplitude.
//   focused    the rectangle's centres from counters, xs = (i * dx - a/2) + dx/2 and ys =
//   rectangle  (j * dy - b/2) + dy/2, each cell delayed by the focusing law with the reference
//              lengths a, b and sqrt(a^2 + b^2); the distance sums z^2 before (y - ys)^2.
//   focused    the disc's centres, each cell delayed by the focusing law with the reference
//   disc       lengths R, R and R; the distance as the focused rectangle's.
//   spherical  the disc of radius R lifted onto a sphere of radius Rcurv whose apex is the
//   cap        origin: each cell at the height of its first corner (the disc's centre (x, y)),
//              its area from the heights of its four corners, hidden when it faces away.
//   cylinder   a rectangle of length a along x bent across y onto a cylinder of radius R: rows
//              at the angles phi = -phimax + dphi/2 + k dphi (repeated addition) while <= phimax,
//              phimax = atan((b/2) / (R - zedge)), dphi = asin(dy / R), each at y = R sin(phi)
//              and its height; the cells along x as the rectangle's, of area R * dx * dphi,
//              visible or not.
#pragma once

#include <cstdint>
#include <memory>

#include "cells.h"
#include "sir.h"

namespace vemba {

SurfaceLayout rect_surface(double a, double b, double dx, double dy);
SurfaceLayout circ_surface(double R, double dx, double dy);
SurfaceLayout line_surface(double a, double dx);
SurfaceLayout rect_f_surface(double a, double b, double dx, double dy, std::int32_t focus, double F,
                           double cp);
SurfaceLayout circ_f_surface(double R, double dx, double dy, std::int32_t focus, double F, double cp);
SurfaceLayout sphere_surface(double R, double Rcurv, double dx, double dy, Lift lift);
SurfaceLayout cylind_surface(double a, double b, double R, double dx, double dy, Lift lift);

// A piston plug-in's arguments, read and tested, and its surface.
struct Piston {
  SirArgs args;
  SurfaceLayout surface;
  double chord = 0, radius = 0;  // a cylinder's b and R
  // The per-point kernel, with the surface made once for the call.
  CellKernel kernel(Isa isa = best_isa(), AttPath path = AttPath::Gathered) const;
};

// Arguments 1 to 5 of each family, tested in argument order; geometry_msg is the text for a
// wrong argument 2.
Piston read_rect(const mxArray* const prhs[], const char* geometry_msg);
Piston read_circ(const mxArray* const prhs[]);
Piston read_line(const mxArray* const prhs[]);
// Arguments 1 to 7 of the focused pistons: the flat piston's, the focusing method ("off", "x",
// "y", "xy", "x+y") and the focal distance F (mm).
Piston read_rect_f(const mxArray* const prhs[]);
Piston read_circ_f(const mxArray* const prhs[]);
// Arguments 1 to 5 of the spherical caps ([R Rcurv]) and the cylinders ([a b R]).
Piston read_sphere(const mxArray* const prhs[], Lift lift);
Piston read_cylind(const mxArray* const prhs[], Lift lift);
// A cylinder's chord b above its diameter 2R ends the call with the plug-in's message, when there
// is at least one point (as the kernel of the first point would), before any work starts.
void check_chord(const Piston& p, const char* message);

// The kernels for one point with their plain arguments.
std::int32_t rect_kernel(double x, double y, double z, double a, double b, double dx, double dy,
                         double dt, std::int32_t nt, double delay, double v, double cp,
                         double alpha, double* h, std::int32_t level);
std::int32_t circ_kernel(double x, double y, double z, double R, double dx, double dy, double dt,
                         std::int32_t nt, double delay, double v, double cp, double alpha,
                         double* h, std::int32_t level);
std::int32_t line_kernel(double x, double y, double z, double a, double dx, double dy, double dt,
                         std::int32_t nt, double delay, double v, double cp, double alpha,
                         double* h, std::int32_t level);
std::int32_t rect_f_kernel(double x, double y, double z, double a, double b, double dx, double dy,
                           double dt, std::int32_t nt, double delay, double v, double cp,
                           double alpha, std::int32_t focus, double F, double* h,
                           std::int32_t level);
std::int32_t circ_f_kernel(double x, double y, double z, double R, double dx, double dy, double dt,
                           std::int32_t nt, double delay, double v, double cp, double alpha,
                           std::int32_t focus, double F, double* h, std::int32_t level);
std::int32_t sphere_f_kernel(double x, double y, double z, double R, double Rcurv, double dx,
                             double dy, double dt, std::int32_t nt, double delay, double v,
                             double cp, double alpha, double* h, std::int32_t level);
std::int32_t sphere_d_kernel(double x, double y, double z, double R, double Rcurv, double dx,
                             double dy, double dt, std::int32_t nt, double delay, double v,
                             double cp, double alpha, double* h, std::int32_t level);
// The cylinder kernels raise the plug-in's geometry message when b > 2R.
std::int32_t cylind_f_kernel(double x, double y, double z, double a, double b, double R, double dx,
                             double dy, double dt, std::int32_t nt, double delay, double v,
                             double cp, double alpha, double* h, std::int32_t level);
std::int32_t cylind_d_kernel(double x, double y, double z, double a, double b, double R, double dx,
                             double dy, double dt, std::int32_t nt, double delay, double v,
                             double cp, double alpha, double* h, std::int32_t level);

}  // namespace vemba
