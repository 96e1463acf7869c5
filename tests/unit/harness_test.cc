// The threaded harness: every point runs exactly once, on the worker of its slice, and a stop in
// one worker ends the call.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <mutex>
#include <thread>
#include <vector>

#include "harness.h"
#include "standalone.h"

namespace {

// Records how often each point ran and on which thread. Both tests call mark from the function
// they hand to threaded_points, so several workers may write at once and the lock guards both
// vectors. The tests read the vectors without the lock, once the call has returned.
struct Runs {
  std::mutex lock;
  std::vector<int> count;
  std::vector<std::thread::id> by;
  explicit Runs(int no) : count(static_cast<std::size_t>(no)), by(static_cast<std::size_t>(no)) {}
  void mark(std::int32_t i) {
    std::lock_guard<std::mutex> hold(lock);
    ++count[static_cast<std::size_t>(i)];
    by[static_cast<std::size_t>(i)] = std::this_thread::get_id();
  }
};

TEST(Harness, EveryPointOnceWhateverTheThreadCount) {
  for (int cpus : {1, 2, 3, 8, 1000}) {
    for (int no : {1, 7, 100, 1000}) {
      Runs runs(no);
      // Starts at a value other than the expected 0, so a call that never assigns it fails the
      // check.
      std::int32_t err = -1;
      const standalone::Call c = standalone::call_function([&] {
        err = vemba::threaded_points(no, cpus, vemba::ERR_WARN, [&](std::int32_t i, std::int32_t) {
          runs.mark(i);
          return 0;
        });
      });
      ASSERT_FALSE(c.failed) << c.error;
      EXPECT_EQ(err, 0);
      for (int i = 0; i < no; ++i)
        EXPECT_EQ(runs.count[static_cast<std::size_t>(i)], 1) << cpus << " CPUs, point " << i;
      // Each slice on one worker of its own (every worker lives until the joins).
      std::set<std::thread::id> workers;
      for (const vemba::Slice& sl : vemba::partition(no, cpus)) {
        const std::thread::id w = runs.by[static_cast<std::size_t>(sl.first_point)];
        for (int i = sl.first_point; i < sl.end_point; ++i)
          EXPECT_EQ(runs.by[static_cast<std::size_t>(i)], w) << cpus << " CPUs, point " << i;
        workers.insert(w);
      }
      // The set drops duplicates: two slices run by one thread would leave fewer ids than slices.
      EXPECT_EQ(workers.size(), vemba::partition(no, cpus).size());
    }
  }
}

TEST(Harness, AStopInOneWorkerEndsTheCall) {
  const int no = 4000;
  Runs runs(no);
  std::int32_t err = 0;
  const standalone::Call c = standalone::call_function([&] {
    err = vemba::threaded_points(no, 4, vemba::ERR_STOP, [&](std::int32_t i, std::int32_t lvl) {
      runs.mark(i);
      // 4000 points at 50 microseconds or more on 4 workers keep the longest slice busy for at
      // least 50 ms, so the stop at point 10 comes while work remains.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      return i == 10 ? lvl : 0;
    });
  });
  ASSERT_FALSE(c.failed) << c.error;
  EXPECT_EQ(err, vemba::ERR_PARALLEL_STOP);
  int ran = 0;
  for (int k : runs.count) {
    // A point skipped after the stop keeps count 0, so only a second run is an error here.
    EXPECT_LE(k, 1);
    ran += k;
  }
  EXPECT_LT(ran, no);
}

}  // namespace
