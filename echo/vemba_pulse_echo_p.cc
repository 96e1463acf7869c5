// vemba_pulse_echo_p: vemba_pulse_echo on worker threads that take the work as it comes, with
// the serial call's bits.
#include "frame.h"
#include "pulse_echo.h"

namespace vemba {

void vemba_pulse_echo_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs < 14 || nrhs > 16)
    host_error("vemba_pulse_echo_p requires 14 to 16 input arguments!");
  if (nlhs > 2) host_error("Too many output arguments for vemba_pulse_echo_p!");
  EchoCall c = read_echo(prhs);
  const std::int32_t cpus = check_cpus(prhs[13], 14, "Argument 14 must be a scalar!",
                                       "Argument 14 must be larger or equal to 1 (min number of CPUs)!");
  read_echo_options(nrhs, prhs, 15, c);
  pulse_echo(nlhs, plhs, c, cpus);
}

}  // namespace vemba
