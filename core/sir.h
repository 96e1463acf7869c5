// What the single-element SIR plug-ins share: arguments 1 and 3 to 5 (points, sampling, delay,
// material), and the run of a per-point kernel over the points into the SIR matrix, serial or
// threaded. The plug-in tests and reads its own geometry (argument 2) and supplies the kernel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "cell_model.h"
#include "frame.h"
#include "harness.h"

namespace vemba {

struct SirArgs {
  std::int32_t no = 0;
  const double* points = nullptr;  // no x 3, column-major
  double dx = 0, dy = 0, dt = 0;
  std::int32_t nt = 0;
  Delay delay;
  double v = 0, cp = 0, alpha = 0;
  CellModel cells = CellModel::Point;  // the process-wide setting, read with the sampling
};

// Argument 1: "Argument 1 must be a (number of observation points) x 3 matrix!".
void read_points(const mxArray* const prhs[], SirArgs& args);
// Argument 3, [dx dy dt nt]. The cell sides that the cell loops advance by must be positive and
// finite: "Argument 3 must hold positive finite cell sizes dx and dy!", or for a surface of one
// row (Sides::X, where dy only scales the amplitude) "Argument 3 must hold a positive finite cell
// size dx!".
enum class Sides { Both, X };
// Also reads the process-wide cell model (cell_model.h), once per call.
// pos: the argument's position (3 for the single elements, 4 for the arrays); the texts name it.
void read_sampling(const mxArray* const prhs[], SirArgs& args, Sides sides = Sides::Both,
                   int pos = 3);
// The delay and [v cp alpha] at positions pos and pos + 1 (4 and 5 for the single elements).
void read_delay_material(const mxArray* const prhs[], SirArgs& args, int pos = 4);

// The error-level option at position pos (1-based) when nrhs reaches it, else ERR_STOP.
std::int32_t read_level_at(int nrhs, const mxArray* const prhs[], int pos,
                           const char* not_string_msg);

// A threaded plug-in's CPU argument at position pos ("Argument <pos> must be a scalar!",
// "Argument <pos> must be larger or equal to 1 (min number of CPUs)!") and the optional error
// level after it ("Argument <pos + 1> must be a string", then unknown_level_msg).
struct Threading {
  std::int32_t cpus;
  std::int32_t level;
};
Threading read_threading(int nrhs, const mxArray* const prhs[], int pos,
                         const char* unknown_level_msg = "Unknown error level!");

// The texts of the interrupt guard that differ between plug-ins: the serial ones print two blanks
// before "signal" when the SIGTERM handler cannot be installed, the threaded ones one.
struct GuardTexts {
  const char* sigterm;
  const char* old_sigint = OLD_SIGINT_FAIL;
};
inline GuardTexts guard_texts(std::int32_t cpus) {
  return {cpus == 0 ? "Couldn't register SIGTERM  signal handler.\n"
                    : "Couldn't register SIGTERM signal handler.\n"};
}

// Whether a kernel clears the point's column itself (static constexpr bool clears_column = true).
template <class Kernel, class = void>
struct ClearsColumn {
  static constexpr bool value = false;
};
template <class Kernel>
struct ClearsColumn<Kernel, std::void_t<decltype(Kernel::clears_column)>> {
  static constexpr bool value = Kernel::clears_column;
};

// Creates the nt x no SIR matrix, runs kernel(x, y, z, delay, column, level) for every point (on
// the calling thread when cpus is 0, else on min(cpus, no) workers), then finishes the call:
// handlers restored, interrupt raised, a stored stop raised, the error value written.
template <class Kernel>
void run_sir(int nlhs, mxArray* plhs[], const SirArgs& args, std::int32_t level, std::int32_t cpus,
             const Kernel& kernel, const GuardTexts& texts) {
  // Each point clears its own column before the kernel adds into it (unless the kernel does it
  // itself), so that the workers, not the calling thread, pay for the clearing (and first touch
  // their columns' pages). A call that does not reach every point ends in an error, and the host
  // discards the matrix.
  const OutputMatrix sir(&plhs[0], args.nt, args.no, OutputMatrix::Fill::ByColumns);
  InterruptGuard guard(texts.sigterm, texts.old_sigint);
  const double* p = args.points;
  const std::size_t no = static_cast<std::size_t>(args.no);
  const std::size_t nt = static_cast<std::size_t>(args.nt < 0 ? 0 : args.nt);
  auto point = [&sir, p, no, nt, delay = args.delay, k = Kernel(kernel)](std::int32_t i,
                                                                         std::int32_t lvl) mutable {
    const std::size_t j = static_cast<std::size_t>(i);
    double* h = sir.column(i);
    if constexpr (!ClearsColumn<Kernel>::value)
      std::fill_n(h, nt, 0.0);
    else
      static_cast<void>(nt);
    return k(p[j], p[no + j], p[2 * no + j], delay[i], h, lvl);
  };
  const std::int32_t err = cpus == 0 ? serial_points(args.no, level, point)
                                     : threaded_points(args.no, cpus, level, point);
  guard.finish();
  if (cpus != 0 && level == ERR_STOP && err != 0) host_error("");
  write_error_value(nlhs, plhs, err);
}

template <class Kernel>
void run_sir(int nlhs, mxArray* plhs[], const SirArgs& args, std::int32_t level, std::int32_t cpus,
             const Kernel& kernel) {
  run_sir(nlhs, plhs, args, level, cpus, kernel, guard_texts(cpus));
}

}  // namespace vemba
