#pragma once
#include <cmath>
#include <cstdint>
namespace vemba {
enum FocusMethod : std::int32_t { FOCUS_OFF = 1, FOCUS_X = 2, FOCUS_Y = 3, FOCUS_XY = 4, FOCUS_X_PLUS_Y = 5, FOCUS_UD = 6 };
inline void focus_delay(std::int32_t method, double F, double xc, double yc, double xmax, double ymax, double rmax, double cp, double& delay) {
  switch (method) {
    case 2: delay = (std::sqrt(xmax * xmax + F * F) - std::sqrt(xc * xc + F * F)) * 1000 / cp; break;
    case 3: delay = (std::sqrt(ymax * ymax + F * F) - std::sqrt(yc * yc + F * F)) * 1000 / cp; break;
    case 4: delay = (std::sqrt(rmax * rmax + F * F) - std::sqrt(xc * xc + yc * yc + F * F)) * 1000 / cp; break;
    case 5: delay = (std::sqrt(rmax * rmax + F * F) - (std::sqrt(xc * xc + F * F) + std::sqrt(yc * yc + F * F))) * 1000 / cp; break;
    default: break;
  }
}
}
