// The closed-form SIR of a baffled circular piston of radius R in z = 0, centred at the origin,
// at a point at the distance r (m) from the axis and the height Z (m):
//   0 before the nearest arrival, v cp on the plateau (points inside the piston's shadow),
//   phi(t) v cp / pi between the nearest and the farthest edge arrival (r1 and r2 over cp),
//   phi(t) = acos((r^2 + q - R^2) / (sqrt(q) (2 r))),  q = ((t cp) cp) t - Z^2,
// then 0.
#pragma once

#include <cstdint>

#include "frame.h"

namespace vemba {

struct CircPoint {
  double r, R, Z, r1, r2;  // m
  bool inside;             // R > r
  double pi;
};

CircPoint circ_point(double x, double y, double z, double R);

// The arccosine term's argument at the time t (s).
double circ_phi_argument(const CircPoint& p, double cp, double t);

// The arguments of ancirc (5) and anscirc (6), tested in order; the name is in the count texts.
struct CircCall {
  std::int32_t no = 0;
  const double* points = nullptr;
  double R = 0, dt = 0;
  std::int32_t nt = 0;
  Delay delay;
  double v = 0, cp = 0;
  std::int32_t n = 1;  // anscirc: sub-intervals
};
CircCall read_circ_call(int nlhs, int nrhs, const mxArray* const prhs[], bool averaged);

}  // namespace vemba
