// vembarect_f_p: vembarect_f with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembarect_f_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The output-count text names the serial plug-in.
  check_count(nrhs, nlhs, 8, 9, 2, "vembarect_f_p requires 8 or 9 input arguments!",
              "Too many output arguments for vembarect_f!");
  const Piston p = read_rect_f(prhs);
  const std::int32_t cpus =
      check_cpus(prhs[7], 8, "Argument 8 must be a scalar!",
                 "Argument 8 must be larger or equal to 1 (min number of CPUs)!");
  const std::int32_t level = read_level_at(nrhs, prhs, 9, "Argument 9 must be a string");
  run_sir(nlhs, plhs, p.args, level, cpus, p.kernel());
}

}  // namespace vemba
