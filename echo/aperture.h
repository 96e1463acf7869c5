// What the pulse-echo plug-ins read about an array: its element shape and geometry, its element
// centres, and its firing (element delays and weights, one column per transmit).
#pragma once

#include <cstdint>

#include "host.h"
#include "windows.h"

namespace vemba {

struct Aperture {
  WindowShape shape = WindowShape::Rect;
  double g[3] = {0, 0, 0};
  // N x 3 element centres, column-major; a single element without centres sits at the origin.
  const double* centres = nullptr;
  std::int32_t n = 1;
  // The coordinate of element i's centre that places it, as the array plug-ins read C: discs
  // lie in z = 0 and cylinders are centred on y = 0 whatever C says there, and a convex
  // cylinder's apex lies at z = -z_i.
  double centre(std::int32_t i, int axis) const {
    if (!centres || (axis == 2 && shape == WindowShape::Circ) ||
        (axis == 1 && (shape == WindowShape::CylindF || shape == WindowShape::CylindD)))
      return 0.0;
    const double c = centres[static_cast<std::size_t>(axis) * static_cast<std::size_t>(n) +
                             static_cast<std::size_t>(i)];
    return axis == 2 && shape == WindowShape::CylindD ? -c : c;
  }
};

// Element delays TAU (n x T, or none: 0) and weights W (n x T or n x 1, or none: 1).
struct Firing {
  const double* tau = nullptr;
  const double* w = nullptr;
  bool w_per_transmit = false;
  std::int32_t n = 0;
  std::int32_t transmits = 1;
  double delay(std::int32_t i, std::int32_t t) const {
    return tau ? tau[index(i, t)] : 0.0;
  }
  double weight(std::int32_t i, std::int32_t t) const {
    return w ? w[index(i, w_per_transmit ? t : 0)] : 1.0;
  }

 private:
  std::size_t index(std::int32_t i, std::int32_t t) const {
    return static_cast<std::size_t>(t) * static_cast<std::size_t>(n) + static_cast<std::size_t>(i);
  }
};

// The shape option at pos: "Argument <pos> must be a string", then unknown_msg; the names are
// "rect", "circ", "cylind_f", "cylind_d" (arrays), and with singles also "line", "sphere_f" and
// "sphere_d".
WindowShape read_shape(const mxArray* a, int pos, bool singles, const char* unknown_msg);
// The shape's geometry at pos: "Argument <pos> must be a vector of length K!", "Argument <pos>
// must hold finite element dimensions!", and for a cylinder "Argument <pos> must hold a chord B
// of at most 2R!".
void read_geometry(const mxArray* a, int pos, Aperture& ap);
// N x 3 centres at pos ("Argument <pos>  must a (number of array elements) x 3 matrix!" in the
// arrays' words, or msg); [] keeps the single element at the origin when empty_single.
void read_aperture_centres(const mxArray* a, int pos, bool empty_single, const char* msg,
                           Aperture& ap);
// TAU at tau_pos ("Argument <pos> must have one row per element!"; [] or null for none) and W at
// w_pos ("Argument <pos> must have one row per element and one column or one per transmit!"; []
// or null for none), for n elements.
Firing read_firing(const mxArray* tau, int tau_pos, const mxArray* w, int w_pos, std::int32_t n);

// For every element, the earliest and the latest firing over the transmits in which its weight
// is not 0 (first > last when it never fires).
struct FiringRange {
  double first, last;
};
void firing_ranges(const Firing& f, FiringRange* out);

}  // namespace vemba
