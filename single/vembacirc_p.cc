// vembacirc_p: vembacirc with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembacirc_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 6, 7, 2, "vembacirc_p requires 6 or 7 input arguments!",
              "Too many output arguments for vembacirc_p!");
  const Piston p = read_circ(prhs);
  const Threading t = read_threading(nrhs, prhs, 6);
  run_sir(nlhs, plhs, p.args, t.level, t.cpus, p.kernel());
}

}  // namespace vemba
