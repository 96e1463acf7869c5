// synfoc: synthetic aperture focusing of a B-scan onto observation points, serially.
#include "synthetic.h"

namespace vemba {

void synfoc_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  const SynfocCall call = read_synfoc(nlhs, nrhs, prhs, "synfoc", false);
  run_synfoc(plhs, call, 0);
}

}  // namespace vemba
