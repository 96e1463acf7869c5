// vembasphere_d_p: vembasphere_d with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembasphere_d_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 6, 7, 2, "vembasphere_d_p requires 6 or 7 input arguments!",
              "Too many output arguments for vembasphere_d_p!");
  const Piston p = read_sphere(prhs, Lift::Convex);
  const Threading t = read_threading(nrhs, prhs, 6, "vembasphere_d_p: Unknown error level!");
  run_sir(nlhs, plhs, p.args, t.level, t.cpus, p.kernel());
}

}  // namespace vemba
