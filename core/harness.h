// The threaded harness: the observation points of one call shared out among worker threads.
//
// n = min(cpus, no) workers each own a contiguous slice of points, slice i being
// (i * no) / n .. ((i + 1) * no) / n - 1: slice 0 on the calling thread, the others on POSIX
// threads started for the call and joined before it returns. A worker runs its slice from the
// front, then helps with the slices that have the most left, from their backs. Each worker owns a copy of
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
// A failed start sets abandon, so that the threads already running leave their slices at once,
// and joins them before raising.
void run_workers(std::size_t count, void (*run)(void*, std::size_t), void* context,
                 std::atomic<bool>& abandon);

}  // namespace detail

// The points of one slice still to run, front .. back - 1, taken one at a time from the front by
// the slice's own worker and from the back by workers that have run out of their own. Both ends
// in one word, so that no point is taken twice or missed.
struct alignas(64) SliceQueue {
  std::atomic<std::uint64_t> ends{0};

  void reset(Slice s) { ends.store(pack(s.first_point, s.end_point)); }
  // The next point from the front or from the back; false when none is left.
  bool take(bool from_back, std::int32_t& i) {
    std::uint64_t e = ends.load(std::memory_order_relaxed);
    for (;;) {
      const std::int32_t f = front(e), b = back(e);
      if (f >= b) return false;
      const std::uint64_t next = from_back ? pack(f, b - 1) : pack(f + 1, b);
      if (ends.compare_exchange_weak(e, next, std::memory_order_relaxed)) {
        i = from_back ? b - 1 : f;
        return true;
      }
    }
  }
  std::int32_t left() const {
    const std::uint64_t e = ends.load(std::memory_order_relaxed);
    return back(e) - front(e);
  }

 private:
  static std::uint64_t pack(std::int32_t f, std::int32_t b) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(f)) << 32 |
           static_cast<std::uint32_t>(b);
  }
  static std::int32_t front(std::uint64_t e) { return static_cast<std::int32_t>(e >> 32); }
  static std::int32_t back(std::uint64_t e) { return static_cast<std::int32_t>(e & 0xffffffffu); }
};

// The worker body for slice k: its own points from the front, then, when they are done, points
// from the back of the slice with the most left. The slices are only the points' owners: which
// worker runs a point changes nothing in it, and a call of short points no longer waits for the
// slowest slice (a worker started late, or one that lost its core for a while). A worker that
// bails out names its own slice.
template <class PointFn>
void slice_points(std::size_t k, const std::vector<Slice>& slices, std::vector<SliceQueue>& queues,
                  std::int32_t level, PointFn& point, SharedError& shared) {
  const Slice s = slices[k];
  const std::int32_t wlevel = level == ERR_STOP ? ERR_PARALLEL_STOP : level;
  std::int32_t err = 0;
  for (;;) {
    std::int32_t i;
    if (!queues[k].take(false, i)) {
      // The slice with the most points left, if any.
      std::size_t victim = k;
      std::int32_t most = 0;
      for (std::size_t q = 0; q < queues.size(); ++q) {
        const std::int32_t left = queues[q].left();
        if (left > most) most = left, victim = q;
      }
      if (most == 0 || !queues[victim].take(true, i)) {
        if (most == 0) break;
        continue;
      }
    }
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
    std::vector<SliceQueue> queues;
    std::int32_t level;
    const PointFn* point;
    SharedError shared;
  } ctx;
  ctx.slices = partition(no, cpus);
  ctx.queues = std::vector<SliceQueue>(ctx.slices.size());
  for (std::size_t k = 0; k < ctx.slices.size(); ++k) ctx.queues[k].reset(ctx.slices[k]);
  ctx.level = level;
  ctx.point = &point;
  detail::run_workers(
      ctx.slices.size(),
      [](void* c, std::size_t k) {
        auto& x = *static_cast<Context*>(c);
        PointFn mine(*x.point);
        slice_points(k, x.slices, x.queues, x.level, mine, x.shared);
      },
      &ctx, ctx.shared.abandon);
  return ctx.shared.value.load();
}

}  // namespace vemba
