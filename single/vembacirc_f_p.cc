// vembacirc_f_p: vembacirc_f with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembacirc_f_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // Both count texts name the serial plug-in, and the guard has a text of its own.
  check_count(nrhs, nlhs, 8, 9, 2, "vembacirc_f requires 8 or 9 input arguments!",
              "Too many output arguments for vembacirc_f!");
  const Piston p = read_circ_f(prhs);
  const Threading t = read_threading(nrhs, prhs, 8);
  GuardTexts texts = guard_texts(t.cpus);
  texts.old_sigint = "Couldn't register old  SIGINT signal handler.\n";
  run_sir(nlhs, plhs, p.args, t.level, t.cpus, p.kernel(), texts);
}

}  // namespace vemba
