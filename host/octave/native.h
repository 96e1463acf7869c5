// GNU Octave's native entries: every plug-in as an oct-file whose function calls the plug-in's
// entry on the standalone host's arrays (host/standalone), adapted to Octave's own values.
//
// Inputs: a real double matrix or scalar is borrowed as it is (its data, no copy), so that an
// in-place plug-in writes into the caller's variable; the host reads from Octave's reference
// counts whether that variable holds its data alone (vemba::host_ownership): a value that only
// the argument list holds is a temporary (an expression, a slice of rows, a page), one that
// other variables, cell or struct elements, or another array of which it is a slice hold too is
// shared, one that no variable of the caller's holds is a cell's or a struct's element, and an
// in-place plug-in refuses all three. Any other value is copied into a host array
// of its class (a complex matrix as its real and imaginary parts).
// Outputs: the blocks that the plug-ins fill come from operator new, so that an Octave array
// takes them over as they are: a result reaches Octave without a copy.
// The console goes to Octave's output as the plug-in prints, an error is raised as Octave raises
// a MEX file's (the function's name before the text), and Ctrl-C at the prompt, which Octave's
// signal thread notes in octave_signal_caught, is the host's interrupt request.
#pragma once

#include <octave/oct.h>

#include "host.h"

namespace vemba_octave {

// Calls entry, the plug-in called name, with Octave's arguments and output count.
octave_value_list call(vemba::Entry entry, const char* name, octave::interpreter& interp,
                       const octave_value_list& args, int nargout);

}  // namespace vemba_octave
