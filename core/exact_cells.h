// The "exact" cell model for flat surfaces: every sample of a column is the exact mean of the
// SIR over its sampling interval, from the closed-form time integrals of exact_sir.h, instead of
// a sum over cells. The cell loop hands a surface to it when the model is "exact", the medium
// lossless and the surface one that has a closed form: a flat rectangle, disc or line, moved to
// its centre, without per-cell delays (an array element's own delay shifts its whole column).
#pragma once

#include <cstdint>
#include <optional>

#include "cells.h"
#include "exact_sir.h"

namespace vemba {

// Whether the surface has an exact form: flat, not focused cell by cell, a rectangle, a disc or
// a line.
bool exact_surface(const SurfaceLayout& s);

// The nearest and the farthest distance (mm) from (x, y, z) to the surface, centred at the
// origin.
void exact_reach(const SurfaceLayout& s, double x, double y, double z, double& near, double& far);

// The SIR integral of one surface seen from one point (x, y, z relative to the surface's
// centre): K's differences over path lengths (mm).
class SurfaceSir {
 public:
  SurfaceSir(const SurfaceLayout& s, double x, double y, double z);
  double dK(double L1, double L2) const;

 private:
  Outline outline_;
  double half_x_, x_, y_, z_;
  std::optional<RectSir> rect_;
};

// The samples lo .. hi (empty when hi < lo) of a column of nt whose intervals, [delay +
// (k - 1/2) dt, delay + (k + 1/2) dt] (us), the arrivals of the surface s (moved to its centre)
// at (x, y, z), delayed by shift (us), reach. Samples outside 0 .. nt - 1 are reported as the
// footprint model reports a cell ("SIR out of bounds", the offset of the farthest sample
// outside) and left out below the stopping levels. Returns 0 or the report's result; sets stop
// at the stopping levels.
std::int32_t exact_reached(const SurfaceLayout& s, double x, double y, double z, double delay,
                           double shift, double cp, double dt, std::int32_t nt, std::int32_t level,
                           std::int32_t& lo, std::int32_t& hi, bool& stop);

// Adds per_area times the mean over sample k's interval, [delay + (k - 1/2) dt, delay +
// (k + 1/2) dt] (us), of the SIR of the surface s (moved to its centre) at (x, y, z), delayed by
// shift (us), into h[k] for every sample that its arrivals reach (exact_reached, whose reports
// it makes); per_area is the velocity times the weight (a line's: per unit length of its strip).
// The span grows to cover the samples written. Returns what exact_reached returns.
std::int32_t exact_element(const SurfaceLayout& s, double x, double y, double z, double delay,
                           double shift, double per_area, double cp, double dt, std::int32_t nt,
                           double* h, std::int32_t level, CellKernel::Span& span, bool& stop);

}  // namespace vemba
