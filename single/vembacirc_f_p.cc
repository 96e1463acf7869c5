// vembacirc_f_p: vembacirc_f with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembacirc_f_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // Both count texts name the serial plug-in, and the guard has a text of its own.
  check_count(nrhs, nlhs, 8, 9, 2, "vembacirc_f requires 8 or 9 input arguments!",
              "Too many output arguments for vembacirc_f!");
  const Piston p = read_circ_f(prhs);
  const std::int32_t cpus =
      check_cpus(prhs[7], 8, "Argument 8 must be a scalar!",
                 "Argument 8 must be larger or equal to 1 (min number of CPUs)!");
  const std::int32_t level = read_level_at(nrhs, prhs, 9, "Argument 9 must be a string");
  GuardTexts texts = guard_texts(cpus);
  texts.old_sigint = "Couldn't register old  SIGINT signal handler.\n";
  run_sir(nlhs, plhs, p.args, level, cpus, p.kernel(), texts);
}

}  // namespace vemba
