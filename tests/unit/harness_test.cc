// The threaded harness: every point runs exactly once, a slow slice's points are shared out among
// the workers that finished their own, and a stop in one worker still ends the call.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "harness.h"
#include "standalone.h"

namespace {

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
    }
  }
}

TEST(Harness, ASlowSliceIsSharedByTheWorkersThatFinishedTheirs) {
  // Slice 0 (points 0 .. 19 of 80 on 4 workers) is slow; the others end at once.
  const int no = 80;
  Runs runs(no);
  const standalone::Call c = standalone::call_function([&] {
    vemba::threaded_points(no, 4, vemba::ERR_WARN, [&](std::int32_t i, std::int32_t) {
      if (i < 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      runs.mark(i);
      return 0;
    });
  });
  ASSERT_FALSE(c.failed) << c.error;
  int elsewhere = 0;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(runs.count[static_cast<std::size_t>(i)], 1);
    if (runs.by[static_cast<std::size_t>(i)] != runs.by[0]) ++elsewhere;
  }
  EXPECT_GT(elsewhere, 5) << "the slow slice ran on its own worker alone";
}

TEST(Harness, AStopInOneWorkerEndsTheCall) {
  const int no = 4000;
  Runs runs(no);
  std::int32_t err = 0;
  const standalone::Call c = standalone::call_function([&] {
    err = vemba::threaded_points(no, 4, vemba::ERR_STOP, [&](std::int32_t i, std::int32_t lvl) {
      runs.mark(i);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      return i == 10 ? lvl : 0;
    });
  });
  ASSERT_FALSE(c.failed) << c.error;
  EXPECT_EQ(err, vemba::ERR_PARALLEL_STOP);
  int ran = 0;
  for (int k : runs.count) {
    EXPECT_LE(k, 1);
    ran += k;
  }
  EXPECT_LT(ran, no);
}

}  // namespace
