// bfsum_arr: delay-and-sum of an array of point elements, focused, steered and apodized, one
// observation point after another.
#include "delay_sum.h"

namespace vemba {

void bfsum_arr_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // No element geometry and no cylinders: arg2 and geometry are not used.
  static const ArrayTexts texts{"bfsum_arr requires 12 or 13 input arguments!",
                                "Too many output arguments for bfsum_arr !",
                                nullptr,
                                "Argument 2 must a (number of array elements) x 3 matrix!",
                                "Argument 7 to must be a scalar!",
                                "Unknown beamsteering method!",
                                "Argument 9 must be a vector of length 2!",
                                "Unknown apodization method!",
                                nullptr};
  check_count(nrhs, nlhs, 12, 13, 2, texts.in_count, texts.out_count);
  BeamArray a;
  read_points(prhs, a.args);
  a.centres = read_centres(prhs[1], 2, texts.centres);
  read_timing(prhs, 3, a.args);
  a.laws = read_element_laws(prhs, 6, a.centres.n, texts);
  const std::int32_t level = read_level_at(nrhs, prhs, 13, "Argument 13 must be a string");
  run_sir(nlhs, plhs, a.args, level, 0, BfsumArrKernel(a));
}

}  // namespace vemba
