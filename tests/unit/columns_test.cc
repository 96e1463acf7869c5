// The threaded column loop: every column once, on its slice's worker; the serial form; bail-out
// lines after an interrupt; a column function that cannot go on fails the call after the joins.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "columns.h"
#include "standalone.h"

namespace {

const vemba::ColumnTexts kTexts{"cols: bailing out!\n", "cols: thread for column %d -> %d bailing out!\n",
                                "no work arrays"};

// Runs the loop inside a plug-in-like call of the standalone host, so that host errors and the
// console are those a user sees.
standalone::Call run(const std::function<void()>& body) { return standalone::call_function(body); }

std::atomic<int> starts{0};

TEST(Columns, EveryColumnOnceOnTheWorkerOfItsSlice) {
  // Threads are counted as they are started (a joined thread's id may come back for a later one).
  vemba::thread_create = [](pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p) {
    ++starts;
    return pthread_create(t, a, f, p);
  };
  for (int cpus : {1, 2, 3, 7, 100}) {
    for (int ncols : {1, 5, 16}) {
      std::mutex lock;
      std::vector<int> seen(static_cast<std::size_t>(ncols), 0);
      starts = 0;
      const standalone::Call c = run([&] {
        vemba::InterruptGuard guard(vemba::plain_guard_messages());
        vemba::threaded_columns(ncols, cpus,
                                [&](std::int32_t i) {
                                  std::lock_guard<std::mutex> hold(lock);
                                  ++seen[static_cast<std::size_t>(i)];
                                  return true;
                                },
                                kTexts);
        guard.finish();
      });
      EXPECT_FALSE(c.failed) << c.error;
      EXPECT_EQ(seen, std::vector<int>(static_cast<std::size_t>(ncols), 1));
      // The calling thread takes one slice; with one, the serial form starts none.
      EXPECT_EQ(starts.load(), std::min(cpus, ncols) - 1) << cpus << " CPUs, " << ncols << " columns";
    }
  }
  vemba::thread_create = pthread_create;
}

TEST(Columns, AnInterruptStopsEachWorkerAfterItsColumnWithItsLine) {
  const struct {
    int cpus;
    const char* serial;
    std::string lines;
  } cases[] = {
      {1, kTexts.serial_bail, "cols: bailing out!\n"},
      {1, nullptr, "cols: thread for column 1 -> 8 bailing out!\n"},
      {2, kTexts.serial_bail,
       "cols: thread for column 1 -> 4 bailing out!\ncols: thread for column 5 -> 8 bailing out!\n"},
  };
  for (const auto& k : cases) {
    std::atomic<int> done{0};
    const vemba::ColumnTexts texts{k.serial, kTexts.thread_bail, kTexts.failure};
    const standalone::Call c = run([&] {
      vemba::InterruptGuard guard(vemba::plain_guard_messages());
      vemba::threaded_columns(8, k.cpus,
                              [&](std::int32_t i) {
                                ++done;
                                // Every worker's first column asks for the interrupt.
                                if (i == 0 || i == 4) vemba::on_interrupt(SIGINT);
                                return true;
                              },
                              texts);
      guard.finish();
    });
    EXPECT_EQ(c.error, "CTRL-C pressed!\n");
    EXPECT_EQ(c.console.size(), k.lines.size()) << c.console;
    for (std::size_t p = 0; p < k.lines.size(); p = k.lines.find('\n', p) + 1) {
      const std::string line = k.lines.substr(p, k.lines.find('\n', p) + 1 - p);
      EXPECT_NE(c.console.find(line), std::string::npos) << line;
    }
    EXPECT_LE(done.load(), 2 * k.cpus);
  }
}

TEST(Columns, AColumnThatCannotGoOnFailsTheCallAfterTheJoins) {
  for (int cpus : {1, 4}) {
    std::atomic<int> done{0};
    const standalone::Call c = run([&] {
      vemba::InterruptGuard guard(vemba::plain_guard_messages());
      vemba::threaded_columns(12, cpus,
                              [&](std::int32_t i) {
                                ++done;
                                return i != 0;
                              },
                              kTexts);
      guard.finish();
    });
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(c.error, "no work arrays");
    EXPECT_GE(done.load(), 1);
  }
}

}  // namespace
