// Arrays of identical elements (rectangles, discs, concave or convex cylinders), each fired with
// its own focusing and steering delay and weighted by its own apodization weight.
//
// The arguments, one entry for every array plug-in:
//   1 points (no x 3, mm)        2 element geometry: [a b], R or [a b R] (mm)
//   3 element centres (N x 3)    4 [dx dy dt nt]       5 delay (us)      6 [v cp alpha]
//   7 focusing "off" "x" "y" "xy" "x+y" "ud"        8 F (mm), or N delays (us) for "ud"
//   9 steering "off" "x" "y" "xy"                   10 [theta phi] (degrees)
//   11 apodization "off" "ud" "triangle" "gauss" "raised" "simply" "clamped"
//   12 N weights for "ud" (read only then)          13 apodization parameter p
//   14 error level (serial) or CPUs, then 15 error level (threaded)
//
// For one observation point the SIR is the sum over the elements, in order, of each element's
// SIR: the element's cells (its own surface, centred at its centre) with its focusing plus
// steering delay added to every cell's time and its weight in every cell's amplitude, formed in
// a scratch column and added to the point's column.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "array.h"
#include "cells.h"
#include "sir.h"

namespace vemba {

enum class ElementShape { Rect, Circ, CylindF, CylindD };

// The texts in which the array plug-ins differ (those that name an argument name it by its
// position in the plug-in's own argument list).
struct ArrayTexts {
  const char* in_count;
  const char* out_count;
  const char* arg2;     // argument 2 of the wrong shape (the element geometry)
  const char* centres;  // the element centres without 3 columns
  const char* focal;    // a focal distance that is not one value
  const char* unknown_steer;
  const char* angles;  // steering angles that are not two values
  const char* unknown_apod;
  const char* geometry = nullptr;  // a cylinder's b above 2R
};

// How the elements are fired: the focusing and steering methods and the apodization, with their
// parameters.
struct ElementLaws {
  std::int32_t focus = FOCUS_OFF;
  double F = 0;
  const double* element_delays = nullptr;  // "ud" focusing
  std::int32_t steer = STEER_OFF;
  double theta = 0, phi = 0;
  bool apod_on = false;
  std::int32_t apod = APOD_UD;
  const double* weights = nullptr;  // "ud" apodization
  double p = 0;
};

// The seven arguments of the element laws, tested in order, the focusing method at position pos
// (1-based; 7 for the SIR arrays) and after it F or the n element delays, the steering method,
// [theta phi], the apodization method, the n weights (read for "ud" only) and p. The texts that
// name an argument by a plain "Argument <k>" are built from pos; the others come from texts.
ElementLaws read_element_laws(const mxArray* const prhs[], int pos, std::int32_t n,
                              const ArrayTexts& texts);

// An N x 3 matrix of element centres at position pos (1-based): a double matrix of 3 columns and
// at most 2^31 - 1 rows, else msg.
ElementCentres read_centres(const mxArray* a, int pos, const char* msg);

// What one array call computes with.
struct ArrayCall {
  SirArgs args;
  ElementShape shape;
  double g[3] = {0, 0, 0};  // the element geometry: a b, R, or a b R
  const double* cx = nullptr;
  const double* cy = nullptr;
  const double* cz = nullptr;
  std::int32_t n = 0;  // elements
  ElementLaws laws;
};

// One array plug-in: its element shape, whether it is threaded, its texts and the text printed
// when the SIGTERM handler cannot be installed.
struct ArrayPlugin {
  ElementShape shape;
  bool threaded;
  ArrayTexts texts;
  const char* sigterm;
};

// The entry of every element array: the counts (13 or 14 inputs, 14 or 15 threaded), arguments
// 1 to 13, the error level (and the CPUs), a cylinder's chord, then the points serially or on
// workers.
void array_entry(const ArrayPlugin& p, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// Arguments 1 to 13, tested in order with the plug-in's texts.
ArrayCall read_array(const mxArray* const prhs[], ElementShape shape, const ArrayTexts& texts);

// Element i's surface, centred at its centre, as the driver forms its cells (the benchmarks count
// the cells of a call off it).
SurfaceLayout element_surface(const ArrayCall& a, std::int32_t i);

// Some element has more cells along an axis, counted from the origin, than repeated addition can
// advance (over 2^50): its cell loops might never end.
bool array_cells_too_fine(const ArrayCall& a);

// A cylinder element's b above 2R ends the call with the plug-in's message, when there is at
// least one point and one element (as the first element kernel would), before any work starts.
void check_element_chord(const ArrayCall& a, const ArrayTexts& texts);

// The per-point array driver, with every element's surface made once for the call. Copies share
// the surfaces and have their own scratch column, made on first use. With attenuation the cells
// of all the elements of a point are gathered into one spectrum (path Gathered).
class ArrayKernel {
 public:
  // The kernel clears the point's column itself (run_sir need not).
  static constexpr bool clears_column = true;
  explicit ArrayKernel(const ArrayCall& a, Isa isa = best_isa(), AttPath path = AttPath::Gathered);
  std::int32_t operator()(double x, double y, double z, double delay, double* h,
                          std::int32_t level);
  // Element i alone, into h (cleared first): the column that operator() gives for an array of
  // that one element (its own delay and weight as the laws give them in this array).
  std::int32_t element_alone(std::int32_t i, double x, double y, double z, double delay, double* h,
                             std::int32_t level);
  // The same elements fired with other laws (a copy shares the surfaces); with skip_unweighted
  // the elements of weight 0 are left out (they add nothing, and are never reported).
  void fire(const ElementLaws& laws, bool skip_unweighted = false) {
    a_.laws = laws;
    skip_unweighted_ = skip_unweighted;
  }

 private:
  // Elements first .. end - 1's cells for the point, added into h (attenuated ones gathered
  // instead).
  std::int32_t elements(double x, double y, double z, double delay, double* h, std::int32_t level,
                        std::int32_t first, std::int32_t end);
  ArrayCall a_;
  std::shared_ptr<const std::vector<Surface>> surfaces_;
  ArrayExtent extent_;
  double cell_strength_;  // the cell area times v
  CellKernel cells_;
  Box box_;  // every element's cells
  std::vector<double> scratch_;
  bool skip_unweighted_ = false;
};

}  // namespace vemba
