// vemba_arr_cylind_d: SIR of an array of convex cylindrical elements, one point after another.
#include "arrays.h"

namespace vemba {

void vemba_arr_cylind_d_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The texts fill ArrayTexts by position. The last one, being non-null, turns on the chord check:
  // with at least one point and one element, b = 10 and R = 4 end the call, since 10 > 8.
  static const ArrayPlugin plugin{
      ElementShape::CylindD,
      false,
      {"vemba_arr_cylind_d requires 13 or 14 input arguments!",
       "Too many output arguments for vemba_arr_cylind_d!",
       "Argument 2 must be a vector of length 3!",
       "Argument 3  must a (number of array elements) x 3 matrix!", "Argument 8 must be a scalar!",
       "Unknown beamsteering  method!", "Argument 10 must be a vector of length 2!",
       "Unknown apodization method!",
       "Error in vemba_arr_cylind_d: the y-width, b, must be less than the diameter 2R!"},
      "Couldn't register SIGTERM  signal handler.\n"};
  // threaded is false, so argument 14 is the optional error level.
  array_entry(plugin, nlhs, plhs, nrhs, prhs);
}

}  // namespace vemba
