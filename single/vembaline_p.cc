// vembaline_p: vembaline with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembaline_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 6, 7, 2, "vembaline_p requires 6 or 7 input arguments!",
              "Too many output arguments for vembaline_p!");
  const Piston p = read_line(prhs);
  const std::int32_t cpus =
      check_cpus(prhs[5], 6, "Argument 6 must be a scalar!",
                 "Argument 6 must be larger or equal to 1 (min number of CPUs)!");
  const std::int32_t level = read_level_at(nrhs, prhs, 7, "Argument 7 must be a string");
  run_sir(nlhs, plhs, p.args, level, cpus, p.kernel());
}

}  // namespace vemba
