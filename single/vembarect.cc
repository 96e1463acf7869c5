// vembarect: SIR of a rectangular piston at observation points, one point after another.
#include "rect_entry.h"

namespace vemba {

void vembarect_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 5, 6, 2, "vembarect requires 5 or 6 input arguments!",
              "Too many output arguments for vembarect !");
  RectParams rect;
  const SirArgs args = read_rect_args(prhs, rect);
  const std::int32_t level = read_level_at(nrhs, prhs, 6, "Argument 6 must be a string");
  run_sir(nlhs, plhs, args, level, 0, RectKernel(rect));
}

}  // namespace vemba
