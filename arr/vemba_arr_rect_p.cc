// vemba_arr_rect_p: vemba_arr_rect with the observation points shared out among worker threads.
#include "arrays.h"

namespace vemba {

void vemba_arr_rect_p_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  static const ArrayTexts texts{"vemba_arr_rect_p requires 14 or 15 input arguments!",
                                "Too many output arguments for vemba_arr_rect_p!",
                                "Argument 2 must be a vector of length 2!",
                                "Argument 3  must a (number of array elements) x 3 matrix!",
                                "Argument 8  must be a scalar!",
                                "Unknown beamsteering method!",
                                "Argument 10 must be a vector of length 2!",
                                "Unknown apodization!",
                                nullptr};
  check_count(nrhs, nlhs, 14, 15, 2, texts.in_count, texts.out_count);
  const ArrayCall a = read_array(prhs, ElementShape::Rect, texts);
  const Threading t = read_threading(nrhs, prhs, 14);
  // Raised here, on the calling thread, before any worker starts.
  check_element_chord(a, texts);
  GuardTexts guard = guard_texts(t.cpus);
  guard.sigterm = "Couldn't register SIGTERM  signal handler.\n";
  run_sir(nlhs, plhs, a.args, t.level, t.cpus, ArrayKernel(a), guard);
}

}  // namespace vemba
