// vembarect_f: SIR of a rectangular piston fired with a focusing delay law, one point after
// another.
#include "pistons.h"

namespace vemba {

void vembarect_f_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 7, 8, 2, "vembarect_f requires 7 or 8 input arguments!",
              "Too many output arguments for vembarect_f!");
  const Piston p = read_rect_f(prhs);
  const std::int32_t level = read_level_at(nrhs, prhs, 8, "Argument 8 must be a string");
  run_sir(nlhs, plhs, p.args, level, 0, p.kernel());
}

}  // namespace vemba
