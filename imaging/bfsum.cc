// bfsum: delay-and-sum of a point transducer at the origin, one observation point after another.
#include "delay_sum.h"

namespace vemba {

void bfsum_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 4, 5, 2, "bfsum requires 4 or 5 input arguments!",
              "Too many output arguments for bfsum!");
  SirArgs args;
  read_points(prhs, args);
  read_timing(prhs, 2, args);
  const std::int32_t level = read_level_at(nrhs, prhs, 5, "Argument 5 must be a string");
  run_sir(nlhs, plhs, args, level, 0, BfsumKernel{args.dt, args.nt, args.cp});
}

}  // namespace vemba
