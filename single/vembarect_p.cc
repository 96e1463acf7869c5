// vembarect_p: vembarect with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembarect_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 6, 7, 2, "vembarect_p requires 6 or 7 input arguments!",
              "Too many output arguments for vembarect_p !");
  const Piston p = read_rect(prhs, "Argument 2 must be a vector of length 2!");
  const Threading t = read_threading(nrhs, prhs, 6);
  run_sir(nlhs, plhs, p.args, t.level, t.cpus, p.kernel());
}

}  // namespace vemba
