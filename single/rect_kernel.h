// The spatial impulse response of a flat rectangular piston by surface discretisation.
//
// The piston lies in z = 0, centred at the origin, side a along x and b along y, cut into dx x dy
// cells. The cell centres run from -a/2 + dx/2 by repeated addition of dx while <= a/2 (likewise
// in y), rows in y outside, cells in x inside. Each cell at distance
//   r = sqrt((x - xs)^2 + (y - ys)^2 + z^2)   (mm)
// lands at sample it = round((r * 1000 / cp - delay) / dt) (ties to even) and adds there
//   A = (dx * dy * v) / (2 * pi * r) / dt * 1000,
// or, with alpha != 0, an attenuated pulse of area A arriving at it. A cell whose sample lies
// outside 0 .. nt - 1 is reported ("SIR out of bounds") per the error level.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "atten.h"
#include "isa.h"

namespace vemba {

struct RectParams {
  double a, b;          // piston sides along x and y, mm
  double dx, dy;        // cell sides, mm
  double dt;            // sampling period, us
  std::int32_t nt;      // samples per column
  double v, cp, alpha;  // normal velocity m/s, sound speed m/s, attenuation dB/(cm MHz)
};

// The per-point kernel, with the cell centres along x prepared once per call. Copies share the
// prepared centres and have attenuation scratch of their own.
class RectKernel {
 public:
  explicit RectKernel(const RectParams& p, Isa isa = best_isa());

  // Clears h (nt samples) and adds every cell's contribution for the point (x, y, z); returns 0
  // or level (the level of its last out-of-bounds report). Returns early, with a partial column,
  // when the call is interrupted.
  std::int32_t operator()(double x, double y, double z, double delay, double* h,
                          std::int32_t level);

  // Too many centres along an axis for repeated addition to advance them (the side is more than
  // 2^50 steps): the loops might never end.
  static bool too_fine(double side, double step);

  // The centres along x that every row starts with (at most one chunk).
  const std::vector<double>& head() const { return *head_; }

 private:
  std::int32_t row(const double* xs, std::size_t n, double x, double dy2, double z2, double delay,
                   double* h, std::int32_t level, bool& stop);

  RectParams p_;
  Isa isa_;
  double strength_;  // dx * dy * v
  double two_pi_;
  std::shared_ptr<const std::vector<double>> head_;
  bool more_;                  // a row goes on past the head
  double next_;                // the centre after the head
  std::vector<double> chunk_;  // later centres of very long rows
  AttScratch att_;
};

// The kernel for one point with its plain arguments, preparing the centres itself.
std::int32_t rect_kernel(double x, double y, double z, double a, double b, double dx, double dy,
                         double dt, std::int32_t nt, double delay, double v, double cp,
                         double alpha, double* h, std::int32_t level);

}  // namespace vemba
