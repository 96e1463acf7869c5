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

// Whose data an input array holds, as far as the host can tell: an in-place plug-in writes only
// into a target that holds data of its own. Own: the data are the caller's variable's alone (or
// the host cannot tell, as through the MEX interface). Shared: another variable, a cell or
// struct element, or an array the target is a slice of holds them too, and would change as well.
// Temporary: nothing holds the target but the call (an expression or a copied slice), so what
// is written would be lost. Element: no variable of the caller's is the target, which a cell or
// a struct holds (and whatever shares that cell or struct would change too).
enum class Ownership { Own, Shared, Temporary, Element };
Ownership host_ownership(const mxArray* a);

// An entry point with the host's calling convention.
using Entry = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

}  // namespace vemba
