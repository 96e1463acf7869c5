// The one place that knows which host the plug-ins are built for. The build puts either the real
// host's mex.h (GNU Octave, flags from mkoctfile) or the standalone host's on the include path;
// everything else includes this header and nothing host-specific.
#pragma once

#include <mex.h>

namespace vemba {

// The host's own interrupt request (Ctrl-C at an interactive prompt). Interactive hosts such as
// GNU Octave take the signals on a thread of their own and only set a flag, so the signal guard of
// a plug-in never sees them; the loops read this as well. Safe from worker threads.
bool host_interrupt_pending();
// Called on the host's thread once the plug-in has acted on the request.
void host_interrupt_clear();

// An entry point with the host's calling convention.
using Entry = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace vemba
