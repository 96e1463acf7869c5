// vembasphere_f: SIR of a concave spherical cap at observation points, one point after another.
#include "pistons.h"

namespace vemba {

void vembasphere_f_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 5, 6, 2, "vembasphere_f requires 5 or 6 input arguments!",
              "Too many output arguments for vembasphere_f!");
  const Piston p = read_sphere(prhs, Lift::Concave);
  const std::int32_t level = read_level_at(nrhs, prhs, 6, "Argument 6 must be a string");
  run_sir(nlhs, plhs, p.args, level, 0, p.kernel());
}

}  // namespace vemba
