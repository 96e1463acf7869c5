// GNU Octave's interrupt request, as both Octave builds read it. Octave takes its signals on a
// thread of its own and notes them in octave_signal_caught (and which ones, in a list of its own)
// for its interpreter to act on between statements. A plug-in ends its call on any of them. Once
// it has stopped, it has Octave respond to what it noted, on the calling thread: a SIGTERM ends
// Octave as it would have without the call (the error that ends a call would make Octave forget
// it), while Octave leaves a Ctrl-C (SIGINT) to the plug-in, which ends with "CTRL-C pressed!".
#pragma once

#include <octave/quit.h>
#include <octave/sighandlers.h>

namespace vemba {

inline bool octave_interrupt_pending() { return octave_signal_caught != 0; }

inline void octave_interrupt_done() {
  octave::respond_to_pending_signals();
  octave_signal_caught = 0;
}

}  // namespace vemba
