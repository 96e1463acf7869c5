#include "array.h"

#include <cmath>

namespace vemba {
namespace {

// pi as 4 * atan(1); a function rather than a constant so that no initialisation order matters.
double pi() { return 4 * std::atan(1.0); }

}  // namespace

void element_centre(const ElementCentres& e, std::int32_t i, double& x, double& y, double& z) {
  x = e.x[i];
  y = e.y[i];
  z = e.z[i];
}

ArrayExtent array_extent(const double* x, const double* y, std::int32_t n) {
  // No elements: nothing may be read, not even the first entry.
  if (n <= 0) return {0.0, 0.0, 0.0};
  double xmax = std::fabs(x[0]);
  double ymax = std::fabs(y[0]);
  for (std::int32_t i = 1; i < n; ++i) {
    if (std::fabs(x[i]) > xmax) xmax = std::fabs(x[i]);
    if (std::fabs(y[i]) > ymax) ymax = std::fabs(y[i]);
  }
  // rmax = sqrt(ymax^2 + xmax^2)
  return {xmax, ymax, std::sqrt(ymax * ymax + xmax * xmax)};
}

void focus_delay(std::int32_t method, double F, double xc, double yc, double xmax, double ymax,
                 double rmax, double cp, double& delay) {
  switch (method) {
    case FOCUS_X:
      // (sqrt(xmax^2 + F^2) - sqrt(xc^2 + F^2)) * 1000 / cp
      delay = (std::sqrt(xmax * xmax + F * F) - std::sqrt(xc * xc + F * F)) * 1000 / cp;
      break;
    case FOCUS_Y:
      // (sqrt(ymax^2 + F^2) - sqrt(yc^2 + F^2)) * 1000 / cp
      delay = (std::sqrt(ymax * ymax + F * F) - std::sqrt(yc * yc + F * F)) * 1000 / cp;
      break;
    case FOCUS_XY:
      // (sqrt(rmax^2 + F^2) - sqrt(xc^2 + yc^2 + F^2)) * 1000 / cp
      delay = (std::sqrt(rmax * rmax + F * F) - std::sqrt(xc * xc + yc * yc + F * F)) * 1000 / cp;
      break;
    case FOCUS_X_PLUS_Y:
      // (sqrt(rmax^2 + F^2) - (sqrt(xc^2 + F^2) + sqrt(yc^2 + F^2))) * 1000 / cp: one reference
      // term for both axes
      delay = (std::sqrt(rmax * rmax + F * F) -
               (std::sqrt(xc * xc + F * F) + std::sqrt(yc * yc + F * F))) *
              1000 / cp;
      break;
    case FOCUS_UD:
      // the element's own delay, unscaled
      delay = F;
      break;
    default:  // off, or no known method: the delay stays as it was
      break;
  }
}

void focus_delay_gradient(std::int32_t method, double F, double xc, double yc, double cp,
                          double& gx, double& gy) {
  switch (method) {
    case FOCUS_X:
      gx = -(xc / std::sqrt(xc * xc + F * F)) * 1000 / cp;
      break;
    case FOCUS_Y:
      gy = -(yc / std::sqrt(yc * yc + F * F)) * 1000 / cp;
      break;
    case FOCUS_XY: {
      const double s = std::sqrt(xc * xc + yc * yc + F * F);
      gx = -(xc / s) * 1000 / cp;
      gy = -(yc / s) * 1000 / cp;
      break;
    }
    case FOCUS_X_PLUS_Y:
      gx = -(xc / std::sqrt(xc * xc + F * F)) * 1000 / cp;
      gy = -(yc / std::sqrt(yc * yc + F * F)) * 1000 / cp;
      break;
    default:
      break;
  }
}

void steer_delay(std::int32_t method, double theta, double phi, double xc, double yc, double xmax,
                 double ymax, double /*rmax*/, double cp, double& delay) {
  switch (method) {
    case STEER_X: {
      // (sin(theta) * xmax + sin(theta) * xc) * 1000 / cp: zero on the plane x = -xmax
      const double s = std::sin(theta * (pi() / 180));
      delay = (s * xmax + s * xc) * 1000 / cp;
      break;
    }
    case STEER_Y: {
      // (sin(phi) * ymax + sin(phi) * yc) * 1000 / cp
      const double s = std::sin(phi * (pi() / 180));
      delay = (s * ymax + s * yc) * 1000 / cp;
      break;
    }
    case STEER_XY: {
      // (sin(phi) * ymax + sin(phi) * yc) * 1000 / cp + (sin(theta) * xmax + sin(theta) * xc)
      // * 1000 / cp
      const double sy = std::sin(phi * (pi() / 180));
      const double sx = std::sin(theta * (pi() / 180));
      delay = (sy * ymax + sy * yc) * 1000 / cp + (sx * xmax + sx * xc) * 1000 / cp;
      break;
    }
    default:  // off, or no known method: the delay stays as it was
      break;
  }
}

void apod_weight(bool apod_on, std::int32_t method, std::int32_t i, const double* user, double xc,
                 double yc, double R, double p, double& weight) {
  if (!apod_on) return;
  // r = sqrt(xc^2 + yc^2): the distance from the array axis
  const double r = std::sqrt(xc * xc + yc * yc);
  switch (method) {
    case APOD_UD:
      weight = user[i];
      break;
    case APOD_TRIANGLE:
      // 1 - abs(r) / R
      weight = 1 - std::fabs(r) / R;
      break;
    case APOD_GAUSS:
      // exp(-(p * r^2 / R^2))
      weight = std::exp(-(p * (r * r) / (R * R)));
      break;
    case APOD_RAISED:
      // cos(pi * r / R) + p
      weight = std::cos(pi() * r / R) + p;
      break;
    case APOD_SIMPLY:
      // 1 - r^2 / R^2
      weight = 1 - (r * r) / (R * R);
      break;
    case APOD_CLAMPED:
      // (1 - r^2 / R^2) * (1 - r / R^2): the second factor divides by R squared
      weight = (1 - (r * r) / (R * R)) * (1 - r / (R * R));
      break;
    default:  // no known method: the weight stays as it was
      break;
  }
}

double point_distance(double x1, double y1, double z1, double x2, double y2, double z2) {
  // sqrt((z1 - z2)^2 + (x1 - x2)^2 + (y1 - y2)^2), summed left to right
  const double dz = z1 - z2, dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dz * dz + dx * dx + dy * dy);
}

void add_column(const double* src, double* dst, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) dst[k] += src[k];
}

}  // namespace vemba
