// GNU Octave: Ctrl-C at the prompt is taken by Octave's signal thread, which sets
// octave_signal_caught and nothing else while a plug-in runs (octave_interrupt.h).
#include "host.h"
#include "octave_interrupt.h"

namespace vemba {

bool host_interrupt_pending() { return octave_interrupt_pending(); }

void host_interrupt_clear() { octave_interrupt_done(); }

// A MEX file is handed the buffer itself and cannot see who else holds it.
Ownership host_ownership(const mxArray*) { return Ownership::Own; }

}  // namespace vemba
