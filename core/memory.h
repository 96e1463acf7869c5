// Working sets checked before they are made. A block larger than the machine's memory would only
// be paged in until the system kills the host; one the address space cannot hold may fail inside
// FFTW's planner, which aborts the host. Both are refused before, as errors of the call.
#pragma once

#include <cstddef>

namespace vemba {

// The machine's physical memory in bytes (0 when it cannot be read).
double physical_memory();

// Whether a block of bytes can be had now: no more than the machine's memory, and reserved and
// given back at once, its pages never touched. Safe from worker threads (it never calls the
// host).
bool can_reserve(double bytes);

// What FFTW's planner and the buffers of one real transform of n samples may take at most, in
// bytes: its buffers, and for lengths with large prime factors the padded transforms it plans
// inside (some 160 bytes per sample in all).
inline double transform_bytes(double n) { return 160 * n; }

// Refuses a working set of bytes for what ("the result", "the attenuation pulses"):
//   "<What> would need <N> GB, more than the <M> GB of this machine's memory!"
// when it exceeds the machine's memory, and
//   "Failed to allocate <N> GB for <what>!"
// when a block of that size cannot be had now (the reservation is given back at once; its pages
// are never touched). Small sets (below 64 MiB) are taken as they come.
void check_memory(double bytes, const char* what);

}  // namespace vemba
