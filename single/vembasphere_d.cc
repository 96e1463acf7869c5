// vembasphere_d: SIR of a convex spherical cap at observation points, one point after another.
#include "pistons.h"

namespace vemba {

void vembasphere_d_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The output-count text has a "d" before the name.
  check_count(nrhs, nlhs, 5, 6, 2, "vembasphere_d requires 5 or 6 input arguments!",
              "Too many output arguments for dvembasphere_d!");
  const Piston p = read_sphere(prhs, Lift::Convex);
  const std::int32_t level = read_level_at(nrhs, prhs, 6, "Argument 6 must be a string");
  run_sir(nlhs, plhs, p.args, level, 0, p.kernel());
}

}  // namespace vemba
