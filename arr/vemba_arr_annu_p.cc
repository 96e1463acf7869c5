// vemba_arr_annu_p: vemba_arr_annu with the observation points shared out among worker threads.
#include "annular.h"

namespace vemba {

void vemba_arr_annu_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 11, 12, 2, "vemba_arr_annu_p requires 11 or 12 input arguments!",
              "Too many output arguments for vemba_arr_annu_p!");
  const AnnularCall a = read_annular(prhs);
  const Threading t = read_threading(nrhs, prhs, 11);
  run_sir(nlhs, plhs, a.args, t.level, t.cpus, AnnularKernel(a));
}

}  // namespace vemba
