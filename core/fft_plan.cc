#include "fft_plan.h"

#include <fftw3.h>

namespace vemba {
namespace {

std::mutex planner_lock;

}  // namespace

PlannerHold::PlannerHold() : lock_(planner_lock), host_threads_(fftw_planner_nthreads()) {
  // The count is only changed when it is not 1 already: a count above 1 means the host has
  // initialised FFTW's threads, and fftw_plan_with_nthreads() without that initialisation would
  // reset the whole library (fftw_cleanup) first.
  if (host_threads_ != 1) fftw_plan_with_nthreads(1);
}

PlannerHold::~PlannerHold() {
  if (host_threads_ != 1) fftw_plan_with_nthreads(host_threads_);
}

}  // namespace vemba
