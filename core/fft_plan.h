// FFTW's planner as the plug-ins use it inside a host that uses the same FFTW library.
//
// The planner (making and destroying plans, importing, exporting and forgetting wisdom) is not
// thread-safe and is shared with the host's own transforms, so every planner call of a plug-in is
// made while a PlannerHold exists: on one thread at a time, never from a worker while the host
// could plan. Plans inherit the planner's thread count, which a host may have raised for its own
// plans (GNU Octave uses every core); a plug-in's plans run inside its own threads, so the hold
// sets the count to 1 and puts the host's count back when it ends. Executing a finished plan
// (fftw_execute_dft_*) needs no hold and is safe from any thread.
//
// A plug-in never calls fftw_cleanup(): it would free the plans the host keeps for its own
// transforms. It destroys only its own plans and frees only its own arrays.
#pragma once

#include <mutex>

namespace vemba {

class PlannerHold {
 public:
  PlannerHold();
  ~PlannerHold();
  PlannerHold(const PlannerHold&) = delete;
  PlannerHold& operator=(const PlannerHold&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
  int host_threads_;
};

}  // namespace vemba
