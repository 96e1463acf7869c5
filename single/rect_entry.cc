/*
 * Reads and tests the rectangle's arguments in order, so that the first bad one is reported, then
 * returns them and fills the kernel's parameters in rect.
 */
#include "rect_entry.h"

#include <cmath>

namespace vemba {

SirArgs read_rect_args(const mxArray* const prhs[], RectParams& rect) {
  SirArgs args;
  read_points(prhs, args);
  const double* ab = check_vector(prhs[1], 2, 2, "Argument 2 must be a vector of length 2!");
  if (!std::isfinite(ab[0]) || !std::isfinite(ab[1]))
    host_error("Argument 2 must hold finite piston sides!");
  read_sampling(prhs, args);
  // Needs the dx and dy that read_sampling has just stored.
  if (RectKernel::too_fine(ab[0], args.dx) || RectKernel::too_fine(ab[1], args.dy))
    host_error("Argument 3 holds cell sizes dx and dy too small for the piston sides!");
  read_delay_material(prhs, args);
  rect = {ab[0], ab[1], args.dx, args.dy, args.dt, args.nt, args.v, args.cp, args.alpha};
  return args;
}

}  // namespace vemba
