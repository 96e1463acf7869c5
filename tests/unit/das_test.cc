// vemba_das and its threaded twin through the standalone host: Ctrl-C ends a call with
// "CTRL-C pressed!" and no image, and the next call gives the undisturbed bits.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using testing_calls::Inputs;

// Channel data of nt samples for 16 elements and 4 plane waves, imaged at no points; with
// cpus > 0 the threaded form.
Inputs image(std::size_t no, double cpus) {
  const std::size_t nt = 2000, e = 16, t = 4;
  std::vector<double> rf(nt * e * t);
  for (std::size_t k = 0; k < rf.size(); ++k) rf[k] = static_cast<double>(k % 97) - 48;
  std::vector<double> c(3 * e, 0.0), p(3 * no, 0.0);
  for (std::size_t i = 0; i < e; ++i) c[i] = (static_cast<double>(i) - 7.5) * 0.3;
  for (std::size_t i = 0; i < no; ++i) {
    p[i] = -2 + 4.0 * static_cast<double>(i % 101) / 100;
    p[2 * no + i] = 5 + static_cast<double>(i % 997) * 0.01;
  }
  Inputs in;
  standalone::Array data = standalone::matrix(nt, e * t, rf);
  const mwSize dims[3] = {static_cast<mwSize>(nt), static_cast<mwSize>(e), static_cast<mwSize>(t)};
  mxSetDimensions(data.get(), dims, 3);
  in.add(std::move(data)).add(standalone::row({1, 0.01})).add(standalone::matrix(e, 3, c));
  in.add(standalone::matrix(e, 3, c)).add(standalone::text("plane"));
  in.add(standalone::matrix(t, 1, {-3, -1, 1, 3})).add(standalone::scalar(1540));
  in.add(standalone::matrix(no, 3, p));
  if (cpus > 0) in.add(standalone::scalar(cpus));
  in.add(standalone::text("fnumber")).add(standalone::scalar(1.5));
  return in;
}

TEST(Das, CtrlCEndsTheCallWithoutAnImage) {
  const std::vector<double> reference = testing_calls::run_ok("vemba_das", image(500, 0));
  ASSERT_EQ(reference.size(), 500u);
  const auto old = std::signal(SIGINT, SIG_IGN);
  // Some 5 s of work serially, a second or more on 4 threads.
  for (const char* name : {"vemba_das", "vemba_das_p"})
    for (bool by_signal : {false, true}) {
      const standalone::Call c =
          testing_calls::interrupted_call(name, image(4000000, name[9] == '_' ? 4 : 0), by_signal);
      EXPECT_TRUE(c.failed) << name << " " << by_signal;
      EXPECT_EQ(c.error, "CTRL-C pressed!\n") << name << " " << by_signal;
    }
  std::signal(SIGINT, old);
  EXPECT_TRUE(testing_calls::same_bits(testing_calls::run_ok("vemba_das", image(500, 0)), reference));
  EXPECT_TRUE(testing_calls::same_bits(testing_calls::run_ok("vemba_das_p", image(500, 3)), reference));
}

}  // namespace
