// vemba_pulse_echo: per-channel pulse-echo RF of point scatterers (pulse_echo.h), on the calling
// thread.
#include "frame.h"
#include "pulse_echo.h"

namespace vemba {

void vemba_pulse_echo_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 13 || nrhs > 15) host_error("vemba_pulse_echo requires 13 to 15 input arguments!");
  if (nlhs > 2) host_error("Too many output arguments for vemba_pulse_echo!");
  EchoCall c = read_echo(prhs);
  read_echo_options(nrhs, prhs, 14, c);
  pulse_echo(nlhs, plhs, c, 0);
}

}  // namespace vemba
