// vemba_envelope called by name through the standalone host: what Octave cannot show, Ctrl-C
// with its lines and no result, work arrays that cannot be had, a thread that cannot start.
#include <fftw3.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "calls.h"
#include "fft_conv.h"
#include "harness.h"
#include "standalone.h"

namespace {

using testing_calls::Inputs;
using testing_calls::run_ok;
using testing_calls::same_bits;

// m x n real signals, with the thread count and, when dr > 0, a dynamic range.
Inputs envelope_args(std::size_t m, std::size_t n, double cpus, double dr = 0) {
  std::vector<double> v(m * n);
  for (std::size_t k = 0; k < v.size(); ++k) v[k] = std::sin(0.37 * static_cast<double>(k));
  Inputs in;
  in.add(standalone::matrix(m, n, v));
  in.add(standalone::scalar(cpus));
  if (dr > 0) in.add(standalone::scalar(dr));
  return in;
}

TEST(VembaEnvelope, AnInterruptStopsEachWorkerAfterItsColumnWithoutAResult) {
  const struct {
    double cpus;
    std::string lines;
  } cases[] = {
      {1, "vemba_envelope: bailing out!\n"},
      {3, "vemba_envelope: thread for column 1 -> 3 bailing out!\n"
          "vemba_envelope: thread for column 4 -> 6 bailing out!\n"
          "vemba_envelope: thread for column 7 -> 9 bailing out!\n"},
  };
  for (const auto& c : cases) {
    for (double dr : {0.0, 40.0}) {
      // Asked for before the call: each worker does the first column of its slice and stops;
      // the log compression is not begun.
      const Inputs in = envelope_args(64, 9, c.cpus, dr);
      const std::vector<double> full = run_ok("vemba_envelope", in);
      standalone::request_interrupt();
      const standalone::Call r = standalone::call("vemba_envelope", 1, in.list());
      EXPECT_EQ(r.error, "CTRL-C pressed!\n");
      EXPECT_EQ(r.out[0].get(), nullptr);
      EXPECT_FALSE(standalone::interrupt_pending());
      EXPECT_EQ(r.console.size(), c.lines.size()) << r.console;
      for (std::size_t p = 0; p < c.lines.size(); p = c.lines.find('\n', p) + 1) {
        const std::string line = c.lines.substr(p, c.lines.find('\n', p) + 1 - p);
        EXPECT_NE(r.console.find(line), std::string::npos) << line << " in " << r.console;
      }
      // The next call runs to its end.
      EXPECT_TRUE(same_bits(run_ok("vemba_envelope", in), full));
    }
  }
}

TEST(VembaEnvelope, WorkArraysThatCannotBeHadOrAThreadThatCannotStartFailTheCall) {
  static std::atomic<int> allocations;
  static std::atomic<int> fail_at;
  const auto counting = [](std::size_t n) -> void* {
    return ++allocations == fail_at ? nullptr : fftw_malloc(n);
  };
  // Six arrays of the calling thread's plans, then two per worker.
  const Inputs in = envelope_args(100, 12, 3, 50);
  const std::vector<double> full = run_ok("vemba_envelope", in);
  for (int at : {1, 6, 7, 8, 10, 12}) {
    allocations = 0;
    fail_at = at;
    vemba::fft_alloc = counting;
    const standalone::Call r = standalone::call("vemba_envelope", 1, in.list());
    vemba::fft_alloc = fftw_malloc;
    EXPECT_EQ(r.error, "Failed to allocate memory for the work arrays!") << at;
    EXPECT_EQ(r.console, "") << at;
  }
  static std::atomic<int> starts;
  starts = 0;
  vemba::thread_create = [](pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p) {
    return ++starts == 2 ? EAGAIN : pthread_create(t, a, f, p);
  };
  const standalone::Call r = standalone::call("vemba_envelope", 1, in.list());
  vemba::thread_create = pthread_create;
  EXPECT_EQ(r.error, "Error when creating a new thread!\n");
  EXPECT_TRUE(same_bits(run_ok("vemba_envelope", in), full));
}

}  // namespace
