// vembacylind_f: SIR of a concave cylindrical transducer at observation points, one point after
// another.
#include "pistons.h"

namespace vemba {

void vembacylind_f_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  check_count(nrhs, nlhs, 5, 6, 2, "vembacylind_f requires 5 or 6 input arguments!",
              "Too many output arguments for vembacylind_f !");
  const Piston p = read_cylind(prhs, Lift::Concave);
  const std::int32_t level = read_level_at(nrhs, prhs, 6, "Argument 6 must be a string");
  check_chord(p, "Error in vembacylind_f: the y-size, b, must be less than the diameter 2R!\n");
  run_sir(nlhs, plhs, p.args, level, 0, p.kernel());
}

}  // namespace vemba
