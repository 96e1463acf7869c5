// vemba_pulse_echo: not built yet.
#include "frame.h"

namespace vemba {

void vemba_pulse_echo_entry(int, mxArray*[], int, const mxArray*[]) { host_error("vemba_pulse_echo is not built yet"); }

}  // namespace vemba
