// synfoc_p: synfoc with the observation points shared out among worker threads.
#include "synthetic.h"

namespace vemba {

void synfoc_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const SynfocCall call = read_synfoc(nlhs, nrhs, prhs, "synfoc_p", true);
  const std::int32_t cpus =
      check_cpus(prhs[7], 8, "Argument 8 must be a scalar!",
                 "Argument 8 must be larger or equal to 1 (min number of CPUs)!");
  run_synfoc(plhs, call, cpus);
}

}  // namespace vemba
