// vemba_pulse_echo_p: not built yet.
#include "frame.h"

namespace vemba {

void vemba_pulse_echo_p_entry(int, mxArray*[], int, const mxArray*[]) { host_error("vemba_pulse_echo_p is not built yet"); }

}  // namespace vemba
