// Element-level arithmetic of the transducer arrays: element centres, the array's reference
// lengths, focusing and steering delays and apodization weights, and two small vector helpers.
//
// Every function is pure: plain numbers in, plain numbers out, no host, no state. Lengths are in
// mm, the sound speed cp in m/s, delays in microseconds (the factor 1000 in the delay laws turns
// mm / (m/s) into us), angles in degrees. Each law is evaluated in the order its formula is
// written (x^2 as x * x, left to right), so that every plug-in built on these functions gives the
// same bits. The three per-element laws write their result into an out value and leave it alone
// for "off" and for a method outside the listed ones: callers start from delay 0.0 and weight 1.0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vemba {

enum FocusMethod : std::int32_t {
  FOCUS_OFF = 1,
  FOCUS_X = 2,
  FOCUS_Y = 3,
  FOCUS_XY = 4,
  FOCUS_X_PLUS_Y = 5,
  FOCUS_UD = 6,  // the focusing parameter is the element's own delay, us
};

enum SteerMethod : std::int32_t { STEER_OFF = 1, STEER_X = 2, STEER_Y = 3, STEER_XY = 4 };

// Only consulted when apodization is on.
enum ApodMethod : std::int32_t {
  APOD_UD = 0,  // one weight per element, given by the user
  APOD_TRIANGLE = 1,
  APOD_GAUSS = 2,
  APOD_RAISED = 3,
  APOD_SIMPLY = 4,
  APOD_CLAMPED = 5,
};

// The columns of an N x 3 matrix of element centres as the host stores it: element i is at
// (x[i], y[i], z[i]).
struct ElementCentres {
  const double* x;
  const double* y;
  const double* z;
  std::int32_t n;
};

// The centre of element i.
void element_centre(const ElementCentres& e, std::int32_t i, double& x, double& y, double& z);

// xmax, ymax: the largest |x| and |y| of the element centres; rmax = sqrt(ymax^2 + xmax^2), the
// half-diagonal of the smallest rectangle centred on the origin that holds every centre.
struct ArrayExtent {
  double xmax, ymax, rmax;
};

// The extent of the n centres with coordinates x[i], y[i]. A value replaces the running maximum
// only when strictly greater, so a NaN counts only as the first element. With n <= 0 the arrays
// are not read at all (they may be null) and the extent is all zeros.
ArrayExtent array_extent(const double* x, const double* y, std::int32_t n);

// The focusing delay of the element centred at (xc, yc), focal distance F:
//   x      (sqrt(xmax^2 + F^2) - sqrt(xc^2 + F^2)) * 1000 / cp
//   y      (sqrt(ymax^2 + F^2) - sqrt(yc^2 + F^2)) * 1000 / cp
//   xy     (sqrt(rmax^2 + F^2) - sqrt(xc^2 + yc^2 + F^2)) * 1000 / cp
//   x+y    (sqrt(rmax^2 + F^2) - (sqrt(xc^2 + F^2) + sqrt(yc^2 + F^2))) * 1000 / cp
//   ud     F itself (the element's delay, us), unscaled
void focus_delay(std::int32_t method, double F, double xc, double yc, double xmax, double ymax,
                 double rmax, double cp, double& delay);

// The gradient of focus_delay over the position (xc, yc), us per mm, written into gx and gy
// (left alone for off, ud and methods outside the list, whose delay does not vary):
//   x      gx = -(xc / sqrt(xc^2 + F^2)) * 1000 / cp
//   y      gy = -(yc / sqrt(yc^2 + F^2)) * 1000 / cp
//   xy     gx, gy = -(xc or yc / sqrt(xc^2 + yc^2 + F^2)) * 1000 / cp
//   x+y    the x and the y gradient
void focus_delay_gradient(std::int32_t method, double F, double xc, double yc, double cp,
                          double& gx, double& gy);

// The steering delay of the element centred at (xc, yc), angles theta (x) and phi (y) in degrees
// turned into radians by multiplying with pi / 180:
//   x      (sin(theta) * xmax + sin(theta) * xc) * 1000 / cp
//   y      (sin(phi) * ymax + sin(phi) * yc) * 1000 / cp
//   xy     the y delay + the x delay, each scaled on its own
// rmax is not used.
void steer_delay(std::int32_t method, double theta, double phi, double xc, double yc, double xmax,
                 double ymax, double rmax, double cp, double& delay);

// The weight of element i centred at (xc, yc), at r = sqrt(xc^2 + yc^2) from the array axis, with
// reference radius R and parameter p; nothing is written unless apod_on:
//   ud        user[i] (user is read for ud only)
//   triangle  1 - abs(r) / R
//   gauss     exp(-(p * r^2 / R^2))
//   raised    cos(pi * r / R) + p
//   simply    1 - r^2 / R^2
//   clamped   (1 - r^2 / R^2) * (1 - r / R^2)
// Nothing is clipped or guarded: R = 0 gives NaN for all but ud.
void apod_weight(bool apod_on, std::int32_t method, std::int32_t i, const double* user, double xc,
                 double yc, double R, double p, double& weight);

// sqrt((z1 - z2)^2 + (x1 - x2)^2 + (y1 - y2)^2), summed in that order.
double point_distance(double x1, double y1, double z1, double x2, double y2, double z2);

// dst[k] += src[k] for k = 0 .. n - 1.
void add_column(const double* src, double* dst, std::size_t n);

}  // namespace vemba
