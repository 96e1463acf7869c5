// Synthetic aperture focusing: the image value of an observation point is the sum, over the
// transducer positions within half the aperture of it laterally, of that position's A-scan read
// at the two-way time of flight to the point, linearly interpolated between samples.
//
// For a position j at (xj, yj, zj) and a point (x, y, z):
//   w = sqrt((xj - x)^2 + (yj - y)^2); the position counts when a / 2 >= w;
//   r = sqrt((z - zj)^2 + w^2); t = ((r * 2) / cp * 1000 - d * 2) / dt samples (d the delay of
//   A-scan j); k = t rounded to the nearest integer (ties to even), f = t - k; only for
//   2 <= k <= M - 2: f >= 0 adds (1 - f) A[k, j] and then f A[k + 1, j], f < 0 adds
//   (1 + f) A[k, j] and then (-f) A[k - 1, j].
// The sum runs in position order. Positions that cannot count for a point are passed over
// without changing the sum (see SynfocKernel), so that the cost of a point grows with the
// positions that can contribute rather than with all of them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame.h"
#include "isa.h"

namespace vemba {

// What one call reconstructs from.
struct SynfocCall {
  const double* bscan = nullptr;  // M x N, one A-scan per column
  std::size_t M = 0, N = 0;
  const double* positions = nullptr;  // N x 3, mm
  const double* delays = nullptr;     // one, or one per A-scan, us
  bool delay_per_scan = false;
  double dt = 0, cp = 0, a = 0;
  const double* points = nullptr;  // no x 3, mm
  std::int32_t no = 0;
};

// Arguments 1 to 7 of synfoc and synfoc_p, tested in order (name: the plug-in's, for the count
// texts; threaded: 8 inputs and the CPU argument).
SynfocCall read_synfoc(int nlhs, int nrhs, const mxArray* const prhs[], const char* name,
                       bool threaded);

// Runs the image on the calling thread (cpus 0) or on min(cpus, no) workers into the no x 1
// output, interruptible; raises "CTRL-C pressed!\n" after an interrupt.
void run_synfoc(mxArray* plhs[], const SynfocCall& call, std::int32_t cpus);

// The positions that may count for a run of neighbouring points, in position order, with what
// the per-position formulas read of them.
struct Candidates {
  std::vector<double> x, y, z, d;
  std::vector<std::size_t> column;  // offset of the position's A-scan in the B-scan
  std::size_t size() const { return column.size(); }
};

// The image values of points first .. end - 1 into out (indexed by point). Returns false when
// an interrupt (or abandon) ended it before every value was made.
//
// The points are taken in chunks, and each chunk in an order that keeps what they read in cache:
// by depth bands (each some 256 samples of two-way time deep), then along x and y. A run of
// consecutive points of that order whose lateral spread is small against the aperture shares
// one list of candidates: the positions whose lateral distance from the run's bounding box is
// within a / 2 (with a margin far above the rounding of the distances), looked for among the
// positions near the box in x (the positions are sorted by x once per call). A position outside it
// has w > a / 2 for every point of the run, as computed, so leaving it out changes no sum; each
// point's sum still runs in position order.
bool image_points(const SynfocCall& call, std::int32_t first, std::int32_t end, double* out,
                  Isa isa, const std::atomic<bool>& abandon);

// The value of a point from every position, in the plain order of the formulas (the reference of
// the tests and of the benchmark).
double synfoc_plain(const SynfocCall& call, double x, double y, double z);

// The sum over candidates k0 .. k0 + n - 1 for the point (x, y, z), added to s in order.
double synfoc_sum_scalar(const SynfocCall& call, const Candidates& cand, std::size_t k0,
                         std::size_t n, double x, double y, double z, double s);
// The same, four candidates at a time (defined only where the processor family has it; callers
// check the processor first).
double synfoc_sum_avx2(const SynfocCall& call, const Candidates& cand, double x, double y,
                       double z);
// Two points at once over the same candidates (their sums in separate chains), into s1 and s2.
void synfoc_sum2_avx2(const SynfocCall& call, const Candidates& cand, const double* p1,
                      const double* p2, double& s1, double& s2);

}  // namespace vemba
