// vembaline: SIR of a line source at observation points, one point after another.
#include "pistons.h"

namespace vemba {

void vembaline_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 5, 6, 2, "vembaline requires 5 or 6 input arguments!",
              "Too many output arguments for vembaline!");
  const Piston p = read_line(prhs);
  const std::int32_t level = read_level_at(nrhs, prhs, 6, "Argument 6 must be a string");
  run_sir(nlhs, plhs, p.args, level, 0, p.kernel());
}

}  // namespace vemba
