// vembacylind_f_p: vembacylind_f with the observation points shared out among worker threads.
#include "pistons.h"

namespace vemba {

void vembacylind_f_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 6, 7, 2, "vembacylind_f_p requires 6 or 7 input arguments!",
              "Too many output arguments for vembacylind_f_p !");
  const Piston p = read_cylind(prhs, Lift::Concave);
  const Threading t = read_threading(nrhs, prhs, 6);
  // The geometry text names the serial plug-in; it is raised here, before any worker starts.
  check_chord(p, "Error in vembacylind_f: the y-size, b, must be less than the diameter 2R!\n");
  run_sir(nlhs, plhs, p.args, t.level, t.cpus, p.kernel());
}

}  // namespace vemba
