// vembarect: SIR of a rectangular piston at observation points, one point after another.
#include "pistons.h"

namespace vemba {

void vembarect_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 5, 6, 2, "vembarect requires 5 or 6 input arguments!",
              "Too many output arguments for vembarect !");
  const Piston p = read_rect(prhs, "Argument 2 must be a vector of length 2!");
  const std::int32_t level = read_level_at(nrhs, prhs, 6, "Argument 6 must be a string");
  run_sir(nlhs, plhs, p.args, level, 0, p.kernel());
}

}  // namespace vemba
