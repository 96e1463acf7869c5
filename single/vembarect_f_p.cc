// vembarect_f_p: vembarect_f with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembarect_f_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The output-count text names the serial plug-in.
  check_count(nrhs, nlhs, 8, 9, 2, "vembarect_f_p requires 8 or 9 input arguments!",
              "Too many output arguments for vembarect_f!");
  const Piston p = read_rect_f(prhs);
  const Threading t = read_threading(nrhs, prhs, 8);
  run_sir(nlhs, plhs, p.args, t.level, t.cpus, p.kernel());
}

}  // namespace vemba
