// vemba_arr_circ: SIR of an array of circular elements, one point after another.
#include "arrays.h"

namespace vemba {

void vemba_arr_circ_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  static const ArrayTexts texts{"vemba_arr_circ requires 13 or 14 input arguments!",
                                "Too many output arguments for vemba_arr_circ !",
                                "Argument 2 must be a scalar!",
                                "Argument 3 must a (number of array elements) x 3 matrix!",
                                "Argument 8 to must be a scalar!",
                                "Unknown beamsteering method!",
                                "Argument 10 must be a vector of length 2!",
                                "Unknown apodization method!",
                                nullptr};
  check_count(nrhs, nlhs, 13, 14, 2, texts.in_count, texts.out_count);
  const ArrayCall a = read_array(prhs, ElementShape::Circ, texts);
  const std::int32_t level = read_level_at(nrhs, prhs, 14, "Argument 14 must be a string");
  check_element_chord(a, texts);
  run_sir(nlhs, plhs, a.args, level, 0, ArrayKernel(a));
}

}  // namespace vemba
