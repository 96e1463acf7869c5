// vemba_pressure called by name through the standalone host: Ctrl-C ends a call with
// "CTRL-C pressed!" and no result, and the next call runs to its end.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using testing_calls::Inputs;

// The two-way field of nh columns of nt samples with one receiving column of as many, for a
// velocity of nv samples.
Inputs two_way(std::size_t nt, std::size_t nh, std::size_t nv) {
  Inputs in;
  in.add(standalone::matrix(nt, nh, std::vector<double>(nt * nh, 1.0)));
  in.add(standalone::matrix(nv, 1, std::vector<double>(nv, 0.5)));
  in.add(standalone::row({0.01, 1000, 1500}));
  in.add(standalone::scalar(0));
  in.add(standalone::matrix(nt, 1, std::vector<double>(nt, 1.0)));
  return in;
}

TEST(VembaPressure, CtrlCEndsTheCallWithoutAResult) {
  // Asked for before the call: it ends after its first column.
  standalone::request_interrupt();
  const standalone::Call before = standalone::call("vemba_pressure", 1, two_way(50, 4, 3).list());
  EXPECT_FALSE(standalone::interrupt_pending());
  EXPECT_TRUE(before.failed);
  EXPECT_EQ(before.error, "CTRL-C pressed!\n");

  // During a long call (600 columns of 8000 samples against 8000: some 2 s of work here), by the
  // host's request or by SIGINT; a signal that arrives after the call must not end the program.
  const Inputs long_call = two_way(8000, 600, 100);
  const auto old = std::signal(SIGINT, SIG_IGN);
  for (bool by_signal : {false, true}) {
    const standalone::Call c =
        testing_calls::interrupted_call("vemba_pressure", long_call, by_signal);
    EXPECT_TRUE(c.failed) << by_signal;
    EXPECT_EQ(c.error, "CTRL-C pressed!\n") << by_signal;
  }
  std::signal(SIGINT, old);

  // A call after them gives its whole result: the stencil of a unit sample, times the scale.
  Inputs in;
  in.add(standalone::scalar(1)).add(standalone::scalar(1)).add(standalone::row({0.5, 3}));
  in.add(standalone::scalar(0));
  EXPECT_EQ(testing_calls::run_ok("vemba_pressure", in), (std::vector<double>{1.5, 0, -1.5}));
}

}  // namespace
