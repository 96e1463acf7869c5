// Delay-and-sum of point transducers. Every observation point gets a column of nt samples that
// holds a single unit impulse: for one point transducer at the origin at the sample of the
// point's time of flight, for an array at the centroid of the elements' weighted impulses, each
// element's impulse at its time of flight moved by its focusing and steering delays.
//
// The arguments after the points (and the array's element centres): [dt nt] (us, samples), the
// delay (us; one for every point, or one per point) and the sound speed cp (m/s); lengths in mm.
#pragma once

#include <cstdint>

#include "array.h"
#include "arrays.h"
#include "sir.h"

namespace vemba {

// [dt nt] at position pos, the delay at pos + 1 and cp at pos + 2, with the texts that name them.
void read_timing(const mxArray* const prhs[], int pos, SirArgs& args);

// Adds weight at sample sample_round(t) of the nt-sample column h and returns 0 when the sample
// lies in 0 .. nt - 1; else reports message with the sample's offset at level and returns what the
// report returns, writing nothing. NaN and huge t count as the 32-bit range's ends.
std::int32_t add_impulse(double t, double weight, double* h, std::int32_t nt, const char* message,
                         std::int32_t level);

// The column of a point at distance r (mm) from a point transducer at the origin: cleared, then
// 1.0 at the sample of t = ((r * 1000) / cp - delay) / dt ("Delay out of bounds" when it lies
// outside the column).
std::int32_t delay_impulse(double r, double delay, double dt, std::int32_t nt, double cp, double* h,
                           std::int32_t level);

// bfsum's per-point kernel for run_sir.
struct BfsumKernel {
  // The kernel clears the point's column itself (run_sir need not).
  static constexpr bool clears_column = true;
  double dt;
  std::int32_t nt;
  double cp;
  std::int32_t operator()(double x, double y, double z, double delay, double* h,
                          std::int32_t level) const;
};

// The centroid of the column in samples, S1 / S0, with S1 the sum of k * h[k] and S0 the sum of
// h[k] over k = 0 .. nt - 1, both summed in index order: NaN or an infinity when no sample is
// set or the samples sum to zero.
double centroid(const double* h, std::int32_t nt);

// What one bfsum_arr call computes with.
struct BeamArray {
  SirArgs args;  // points, dt, nt, delay, cp
  ElementCentres centres{};
  ElementLaws laws;
};

// bfsum_arr's per-point driver for run_sir: the elements' impulses, then their centroid.
class BfsumArrKernel {
 public:
  // The kernel clears the point's column itself (run_sir need not).
  static constexpr bool clears_column = true;
  explicit BfsumArrKernel(const BeamArray& a);
  std::int32_t operator()(double x, double y, double z, double delay, double* h,
                          std::int32_t level) const;

 private:
  BeamArray a_;
  ArrayExtent extent_;
};

}  // namespace vemba
