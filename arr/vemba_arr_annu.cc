// vemba_arr_annu: SIR of an annular array at observation points, one point after another.
#include "annular.h"

namespace vemba {

void vemba_arr_annu_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 10, 11, 2, "vemba_arr_annu requires 10 or 11 input arguments!",
              "Too many output arguments for vemba_arr_annu!");
  const AnnularCall a = read_annular(prhs);
  const std::int32_t level = read_level_at(nrhs, prhs, 11, "Argument 11 must be a string");
  run_sir(nlhs, plhs, a.args, level, 0, AnnularKernel(a));
}

}  // namespace vemba
