// vemba_das: delay-and-sum beamforming of channel data (das.h), on the calling thread.
#include "das.h"
#include "frame.h"

namespace vemba {

void vemba_das_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 8) host_error("vemba_das requires at least 8 input arguments!");
  if (nlhs > 1) host_error("vemba_das requires one output argument!");
  DasCall c = read_das(prhs);
  read_das_options(nrhs, prhs, 9, c);
  das(plhs, c, 0);
}

}  // namespace vemba
