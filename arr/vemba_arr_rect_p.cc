// vemba_arr_rect_p: vemba_arr_rect with the observation points shared out among worker threads.
#include "arrays.h"

namespace vemba {

void vemba_arr_rect_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The null last text skips the chord check, which would refuse any b above 0 here, since a
  // rectangle leaves g[2] at 0.
  static const ArrayPlugin plugin{
      ElementShape::Rect,
      true,
      {"vemba_arr_rect_p requires 14 or 15 input arguments!",
       "Too many output arguments for vemba_arr_rect_p!",
       "Argument 2 must be a vector of length 2!",
       "Argument 3  must a (number of array elements) x 3 matrix!", "Argument 8  must be a scalar!",
       "Unknown beamsteering method!", "Argument 10 must be a vector of length 2!",
       "Unknown apodization!", nullptr},
      "Couldn't register SIGTERM  signal handler.\n"};
  // threaded is true, so array_entry reads the CPUs from argument 14 and the error level from 15.
  array_entry(plugin, nlhs, plhs, nrhs, prhs);
}

}  // namespace vemba
