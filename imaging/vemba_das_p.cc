// vemba_das_p: vemba_das with the image points taken in chunks by worker threads, with the
// serial call's bits.
#include "das.h"
#include "frame.h"

namespace vemba {

void vemba_das_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 9) host_error("vemba_das_p requires at least 9 input arguments!");
  if (nlhs > 1) host_error("vemba_das_p requires one output argument!");
  DasCall c = read_das(prhs);
  const std::int32_t cpus = check_cpus(prhs[8], 9, "Argument 9 must be a scalar!",
                                       "Argument 9 must be larger or equal to 1 (min number of CPUs)!");
  read_das_options(nrhs, prhs, 10, c);
  das(plhs, c, cpus);
}

}  // namespace vemba
