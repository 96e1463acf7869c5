/*
 * Checks the arguments that the SIR plug-ins share and fills SirArgs from them, or returns a CPU
 * count and an error level. read_points must run before read_delay_material, which holds the
 * delay's length against args.no. Positions count from 1 as in the messages, so argument pos is
 * prhs[pos - 1]. args.points refers to the host's own array and is not a copy.
 */
#include "sir.h"

#include <cmath>
#include <string>

namespace vemba {

void read_points(const mxArray* const prhs[], SirArgs& args) {
  args.no =
      check_points(prhs[0], 1, "Argument 1 must be a (number of observation points) x 3 matrix!");
  args.points = mxGetPr(prhs[0]);
}

void read_sampling(const mxArray* const prhs[], SirArgs& args, Sides sides, int pos) {
  const std::string arg = "Argument " + std::to_string(pos);
  const double* s =
      check_vector(prhs[pos - 1], pos, 4, (arg + " must be a vector of length 4!").c_str());
  args.dx = s[0];
  args.dy = s[1];
  args.dt = s[2];
  args.cells = cell_model_setting();
  // NaN, zero and negative sides fail d > 0, and infinity fails isfinite.
  const auto cell_side = [](double d) { return d > 0 && std::isfinite(d); };
  if (sides == Sides::X) {
    if (!cell_side(args.dx))
      host_error((arg + " must hold a positive finite cell size dx!").c_str());
  } else if (!cell_side(args.dx) || !cell_side(args.dy)) {
    host_error((arg + " must hold positive finite cell sizes dx and dy!").c_str());
  }
  args.nt = read_sample_count(s[3], pos);
}

void read_delay_material(const mxArray* const prhs[], SirArgs& args, int pos) {
  const std::string delay = "Argument " + std::to_string(pos) +
                            " must be a scalar or a vector with a length equal to the number of "
                            "observation points!";
  args.delay = check_delay(prhs[pos - 1], pos, args.no, delay.c_str());
  const std::string material =
      "Argument " + std::to_string(pos + 1) + " must be a vector of length 3!";
  // The index pos is already the next argument: with pos 4, prhs[4] is argument 5.
  const double* m = check_vector(prhs[pos], pos + 1, 3, material.c_str());
  args.v = m[0];
  args.cp = m[1];
  args.alpha = m[2];
  check_attenuation(args.alpha, pos + 1);
}

std::int32_t read_level_at(int nrhs, const mxArray* const prhs[], int pos,
                           const char* not_string_msg) {
  if (nrhs < pos) return ERR_STOP;
  return read_error_level(prhs[pos - 1], not_string_msg, "Unknown error level!");
}

Threading read_threading(int nrhs, const mxArray* const prhs[], int pos,
                         const char* unknown_level_msg) {
  const std::string arg = "Argument " + std::to_string(pos);
  const std::string scalar = arg + " must be a scalar!";
  const std::string least = arg + " must be larger or equal to 1 (min number of CPUs)!";
  Threading t;
  // The CPU argument is read without a look at nrhs, so the caller must have made sure that it was
  // given.
  t.cpus = check_cpus(prhs[pos - 1], pos, scalar.c_str(), least.c_str());
  t.level = ERR_STOP;
  // With pos 6, a level is there from nrhs 7 on, in prhs[6].
  if (nrhs > pos) {
    const std::string not_string = "Argument " + std::to_string(pos + 1) + " must be a string";
    t.level = read_error_level(prhs[pos], not_string.c_str(), unknown_level_msg);
  }
  return t;
}

}  // namespace vemba
