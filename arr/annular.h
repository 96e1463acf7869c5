// The annular array: a centre disc and concentric rings in the plane z = 0, centred on the z axis.
//
// The radii r0, r1, r2, ... are read in pairs after the first: element 0 is the disc of radius r0
// (none when r0 = 0), element j >= 1 the ring between r(2j-1) and r(2j). Every radius is sampled
// as a whole disc (cells as the circular piston's, the distance summed as (x - xs)^2 + z^2 +
// (y - ys)^2, no delay of its own); a ring is the difference of its two discs. Each element's SIR
// is then moved s = trunc(w / dt) + 1 samples later, w being its focusing delay, cut to the
// column and added with its weight. Focusing "on" delays element j by
//   (sqrt(Aref^2 + F^2) - sqrt(A_j^2 + F^2)) * 1000 / cp,
// A_j being its mean radius (r0 / 2, (r(2j-1) + r(2j)) / 2) and Aref that of the last element;
// the weights are the annular apodization laws of A_j / Aref.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "cells.h"
#include "sir.h"

namespace vemba {

struct AnnularCall {
  SirArgs args;
  const double* radii = nullptr;
  std::int32_t n = 0;      // radii
  std::int32_t focus = 1;  // 1 off, 2 on, 6 ud
  double F = 0;
  const double* element_delays = nullptr;
  bool apod_on = false;
  std::int32_t apod = 0;  // 0 ud, 1 triangle, 2 gauss, 3 raised, 4 simply, 5 clamped
  const double* weights = nullptr;
  double p = 0;
};

// Arguments 1 to 10 of vemba_arr_annu and vemba_arr_annu_p, tested in order.
AnnularCall read_annular(const mxArray* const prhs[]);

// The weight of an element of mean radius A with the reference Aref: triangle 1 - |A| / Aref,
// gauss exp(-(A p A) / Aref^2), raised cos(pi A / Aref) + p, simply 1 - A^2 / Aref^2, clamped
// (1 - A^2 / Aref^2)^2, ud the element's own; nothing is written when apodization is off.
void annular_weight(const AnnularCall& a, std::int32_t j, double A, double Aref, double& weight);

// The per-point annular driver, with the discs' surfaces made once for the call. Copies share
// the surfaces and have their own disc columns, made on first use. With attenuation each disc's
// cells are gathered into a spectrum of their own (path Gathered), as the disc's column is moved
// before it is added.
class AnnularKernel {
 public:
  // The kernel clears the point's column itself (run_sir need not).
  static constexpr bool clears_column = true;
  explicit AnnularKernel(const AnnularCall& a, Isa isa = best_isa(),
                         AttPath path = AttPath::Gathered);
  std::int32_t operator()(double x, double y, double z, double delay, double* h,
                          std::int32_t level);

 private:
  // Every disc's column for the point; with attenuation gathered with the tolerance tol, or
  // with the terms terms when above 0, their truncation bounds in bounds_.
  std::int32_t discs(double x, double y, double z, double delay, std::int32_t level, double tol,
                     int terms);
  // The rings moved and weighted into h; returns the truncation bound of h's samples, and in
  // mass the rings' weights times their discs' masses.
  double rings(double* h, double& mass);
  AnnularCall a_;
  std::shared_ptr<const std::vector<Surface>> discs_;
  std::vector<Box> boxes_;  // the discs' cells, with attenuation
  CellKernel cells_;
  std::vector<double> columns_;  // nt x n: the SIR of every disc
  std::vector<double> bounds_, masses_;
  bool stopped_ = false;
};

}  // namespace vemba
