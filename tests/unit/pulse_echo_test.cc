// vemba_pulse_echo and its threaded twin through the standalone host: Ctrl-C ends a call with
// "CTRL-C pressed!" and no result whether it comes while the SIRs are formed or while the echoes
// are summed, and the next call gives the bits of a call that ran undisturbed.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using testing_calls::Inputs;

// ns scatterers on a line in front of an 8-element array of 0.25 x 2 mm elements, one transmit
// with zero delays, cells of dx x dx, a wavelet of nw samples; with cpus > 0 the threaded form.
Inputs echoes(std::size_t ns, double dx, std::size_t nw, double cpus) {
  std::vector<double> s(3 * ns);
  for (std::size_t k = 0; k < ns; ++k) {
    s[k] = -2 + 4.0 * static_cast<double>(k) / static_cast<double>(ns);
    s[2 * ns + k] = 8 + static_cast<double>(k % 17) * 0.25;
  }
  std::vector<double> c(24, 0.0);
  for (std::size_t e = 0; e < 8; ++e) c[e] = (static_cast<double>(e) - 3.5) * 0.3;
  Inputs in;
  in.add(standalone::matrix(ns, 3, s)).add(standalone::matrix(0, 0));
  in.add(standalone::text("rect")).add(standalone::row({0.25, 2}));
  in.add(standalone::matrix(8, 3, c)).add(standalone::matrix(8, 1));
  in.add(standalone::matrix(0, 0)).add(standalone::matrix(0, 0)).add(standalone::matrix(0, 0));
  in.add(standalone::matrix(0, 0)).add(standalone::row({dx, dx, 0.01}));
  in.add(standalone::row({1, 1540, 0})).add(standalone::matrix(nw, 1, std::vector<double>(nw, 1.0)));
  if (cpus > 0) in.add(standalone::scalar(cpus));
  return in;
}

TEST(PulseEcho, CtrlCEndsTheCallWithoutAResult) {
  const Inputs small = echoes(40, 0.05, 8, 0);
  const std::vector<double> reference = testing_calls::run_ok("vemba_pulse_echo", small);
  ASSERT_FALSE(reference.empty());
  const auto old = std::signal(SIGINT, SIG_IGN);
  // Fine cells (the SIRs take the time: some 14 s of work) and a long wavelet (the sums do: some
  // 2 s), serial and threaded, by the host's request and by SIGINT.
  for (const char* name : {"vemba_pulse_echo", "vemba_pulse_echo_p"}) {
    const double cpus = name[16] == '_' ? 4 : 0;
    for (const Inputs& long_call : {echoes(20000, 0.005, 8, cpus), echoes(3000, 0.25, 1500000, cpus)})
      for (bool by_signal : {false, true}) {
        const standalone::Call c = testing_calls::interrupted_call(name, long_call, by_signal);
        EXPECT_TRUE(c.failed) << name << " " << by_signal;
        EXPECT_EQ(c.error, "CTRL-C pressed!\n") << name << " " << by_signal;
      }
  }
  std::signal(SIGINT, old);
  EXPECT_TRUE(testing_calls::same_bits(testing_calls::run_ok("vemba_pulse_echo", small), reference));
  EXPECT_TRUE(testing_calls::same_bits(
      testing_calls::run_ok("vemba_pulse_echo_p", echoes(40, 0.05, 8, 3)), reference));
}

}  // namespace
