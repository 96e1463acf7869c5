// The threaded harness: the observation points of one call shared out among worker threads.
//
// n = min(cpus, no) workers each run the per-point function over a contiguous slice of points,
// slice i being (i * no) / n .. ((i + 1) * no) / n - 1: slice 0 on the calling thread, the others
// on POSIX threads started for the call and joined before it returns. Each worker owns a copy of
// the function, so scratch memory it holds is private to the worker. Workers never call the host:
// they run at ERR_PARALLEL_STOP instead of ERR_STOP, their console lines are kept and printed
// after the joins, and the first non-zero result of a worker is the call's result.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "console.h"
#include "frame.h"

namespace vemba {

struct Slice {
  std::int32_t first_point;
  std::int32_t end_point;  // one past the last point
};

// The slices of no points over min(cpus, no) threads.
std::vector<Slice> partition(std::int32_t no, std::int32_t cpus);

// Thread start, replaceable so that tests can make it fail.
using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
extern ThreadCreate thread_create;

// Shared between the workers of one call.
struct SharedError {
  std::atomic<std::int32_t> value{0};  // err_shared: first non-zero worker result
  std::mutex lock;                     // err_lock: guards the one store of each worker
  std::atomic<bool> abandon{false};    // set when the call fails to start its threads
};

namespace detail {

// Runs run(k) for every slice k (k > 0 on threads of their own), joins the threads, then prints
// the kept console lines and raises the start or join failure, or rethrows what a worker threw.
// No slice starts before every thread has: a failed start sets abandon, so that the threads
// already started leave without running their slices (a call that cannot start its threads
// writes nothing), and joins them before raising.
void run_workers(std::size_t count, void (*run)(void*, std::size_t), void* context,
                 std::atomic<bool>& abandon);

}  // namespace detail

// The worker body for one slice.
template <class PointFn>
void slice_points(Slice s, std::int32_t level, PointFn& point, SharedError& shared) {
  const std::int32_t wlevel = level == ERR_STOP ? ERR_PARALLEL_STOP : level;
  std::int32_t err = 0;
  for (std::int32_t i = s.first_point; i < s.end_point; ++i) {
    const std::int32_t ret = point(i, wlevel);
    const std::int32_t seen = shared.value.load(std::memory_order_relaxed);
    if (ret != 0 || seen == ERR_PARALLEL_STOP) {
      err = ret;
      if (ret == ERR_PARALLEL_STOP || seen == ERR_PARALLEL_STOP) break;
    }
    if (shared.abandon.load(std::memory_order_relaxed)) return;
    if (interrupted()) {
      char line[96];
      std::snprintf(line, sizeof line, "Thread for observation points %d -> %d bailing out!\n",
                    s.first_point + 1, s.end_point);
      console_print(line);
      return;
    }
  }
  std::lock_guard<std::mutex> hold(shared.lock);
  if (err != 0 && shared.value.load() == 0) shared.value.store(err);
}

// Runs point(i, level) for every point on min(cpus, no) workers; returns err_shared.
template <class PointFn>
std::int32_t threaded_points(std::int32_t no, std::int32_t cpus, std::int32_t level,
                             const PointFn& point) {
  struct Context {
    std::vector<Slice> slices;
    std::int32_t level;
    const PointFn* point;
    SharedError shared;
  } ctx;
  ctx.slices = partition(no, cpus);
  ctx.level = level;
  ctx.point = &point;
  detail::run_workers(
      ctx.slices.size(),
      [](void* c, std::size_t k) {
        auto& x = *static_cast<Context*>(c);
        PointFn mine(*x.point);
        slice_points(x.slices[k], x.level, mine, x.shared);
      },
      &ctx, ctx.shared.abandon);
  return ctx.shared.value.load();
}

}  // namespace vemba
