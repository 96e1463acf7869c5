// vemba_arr_circ: SIR of an array of circular elements, one point after another.
#include "arrays.h"

namespace vemba {

void vemba_arr_circ_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  static const ArrayPlugin plugin{
      ElementShape::Circ,
      false,
      {"vemba_arr_circ requires 13 or 14 input arguments!",
       "Too many output arguments for vemba_arr_circ !", "Argument 2 must be a scalar!",
       "Argument 3 must a (number of array elements) x 3 matrix!",
       "Argument 8 to must be a scalar!", "Unknown beamsteering method!",
       "Argument 10 must be a vector of length 2!", "Unknown apodization method!", nullptr},
      "Couldn't register SIGTERM  signal handler.\n"};
  array_entry(plugin, nlhs, plhs, nrhs, prhs);
}

}  // namespace vemba
