#include "harness.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vemba {

ThreadCreate thread_create = pthread_create;

std::vector<Slice> partition(std::int32_t no, std::int32_t cpus) {
  const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(cpus, no));
  std::vector<Slice> slices(static_cast<std::size_t>(n));
  // Ten points on three threads end at 3, 6 and 10. With n = 0 the loop is skipped, so nothing is
  // divided by zero.
  for (std::int64_t i = 0; i < n; ++i)
    slices[static_cast<std::size_t>(i)] = {static_cast<std::int32_t>(i * no / n),
                                           static_cast<std::int32_t>((i + 1) * no / n)};
  return slices;
}

namespace detail {
namespace {

// Opened by the calling thread once every worker has started, or once a start has failed: no
// worker writes anything before then, so that a call that cannot start its threads leaves its
// in-place target as it was.
struct Gate {
  std::mutex lock;
  std::condition_variable opened;
  bool open = false;

  void wait() {
    std::unique_lock<std::mutex> hold(lock);
    opened.wait(hold, [this] { return open; });
  }
  void release() {
    {
      std::lock_guard<std::mutex> hold(lock);
      open = true;
    }
    opened.notify_all();
  }
};

struct Task {
  void (*run)(void*, std::size_t);
  void* context;
  std::size_t index;
  std::exception_ptr failure;
  Gate* gate;
  std::atomic<bool>* abandon;
};

void* start(void* p) {
  auto* t = static_cast<Task*>(p);
  if (t->gate) t->gate->wait();
  if (t->abandon->load()) return nullptr;
  try {
    t->run(t->context, t->index);
  } catch (...) {
    t->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void run_workers(std::size_t count, void (*run)(void*, std::size_t), void* context,
                 std::atomic<bool>& abandon) {
  if (count == 0) return;
  // Slices 1 .. count - 1 on threads of their own; slice 0 on the calling thread, which would
  // otherwise only wait in the joins.
  std::vector<Task> tasks(count);
  std::vector<pthread_t> handles(count);
  std::size_t started = 1;
  bool join_failed = false;
  Gate gate;
  {
    Buffering kept;
    for (; started < count; ++started) {
      tasks[started] = {run, context, started, nullptr, &gate, &abandon};
      if (thread_create(&handles[started], nullptr, start, &tasks[started]) != 0) {
        abandon.store(true);
        break;
      }
    }
    gate.release();
    if (started == count) {
      tasks[0] = {run, context, 0, nullptr, nullptr, &abandon};
      start(&tasks[0]);
    }
    for (std::size_t k = 1; k < started; ++k)
      if (pthread_join(handles[k], nullptr) != 0) join_failed = true;
  }
  if (started < count) host_error("Error when creating a new thread!\n");
  if (join_failed) host_error("Error when joining a thread!\n");
  for (const Task& t : tasks)
    if (t.failure) std::rethrow_exception(t.failure);
}

}  // namespace detail
}  // namespace vemba
