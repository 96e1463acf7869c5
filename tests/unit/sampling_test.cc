// The sampling and the medium that no plug-in can give a sound result for are refused with their
// texts, in every family that reads them: a number of samples NT above 2147483647 (which was cut
// to it), an attenuation ALPHA that is negative, not a number or beyond 1e6 dB/(cm MHz) (which gave
// NaN or enormous samples), and a sampling period DT of 0, below the normal doubles or not finite
// where a plug-in divides by it (anscirc, vemba_att). The edge values themselves are taken.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calls.h"
#include "standalone.h"

namespace {

using testing_calls::Inputs;
using testing_calls::row;

const std::string kNt = " must hold a number of samples NT of at most 2147483647!";
const std::string kAlpha = " must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!";
const std::string kDt = " must hold a positive finite sampling period DT (not subnormal)!";

// Points: none (so that an accepted NT of 2^31 - 1 makes no column) or one.
Inputs points(bool one) {
  Inputs in;
  in.add(one ? standalone::matrix(1, 3, {0, 0, 20}) : standalone::matrix(0, 3));
  return in;
}

Inputs rect(double nt, double alpha, bool one = false) {
  return points(one).add(row({10, 10})).add(row({0.5, 0.5, 0.01, nt})).add(row({0}))
      .add(row({1, 1500, alpha}));
}
Inputs closed(const char* name, double dt, double nt) {
  Inputs in = points(false);
  if (std::string(name) == "anrect")
    in.add(row({10, 10}));
  else
    in.add(standalone::scalar(5));
  in.add(row({dt, nt})).add(row({0})).add(row({1, 1500}));
  if (std::string(name) == "anscirc") in.add(standalone::scalar(4));
  return in;
}
Inputs att(double dt, double nt, double alpha) {
  return points(false).add(row({dt, nt})).add(row({0})).add(row({1500, alpha}));
}
Inputs bfsum(double nt) {
  return points(false).add(row({0.01, nt})).add(row({0})).add(standalone::scalar(1500));
}

TEST(SamplingAndMedium, WhatGivesNoSoundResultIsRefusedAndTheEdgesAreTaken) {
  const double big = std::ldexp(1.0, 40), subnormal = 1e-310;
  const struct {
    std::string name;
    Inputs in;
    std::string error;  // "" when the call is taken
  } cases[] = {
      {"vembarect", rect(big, 0), "Argument 3" + kNt},
      {"vembarect", rect(INFINITY, 0), "Argument 3" + kNt},
      {"vembarect", rect(2147483647.9, 0), ""},
      {"vembarect", rect(std::nan(""), 0), ""},  // no samples, as before
      {"vembarect", rect(-big, 0), ""},          // no samples, as before
      {"vembarect", rect(2000, -1, true), "Argument 5" + kAlpha},
      {"vembarect", rect(2000, -100, true), "Argument 5" + kAlpha},
      {"vembarect", rect(2000, std::nan(""), true), "Argument 5" + kAlpha},
      {"vembarect", rect(2000, INFINITY, true), "Argument 5" + kAlpha},
      {"vembarect", rect(2000, big, true), "Argument 5" + kAlpha},
      {"vembarect", rect(100, 1e6), ""},
      {"vembarect", rect(2000, 0, true), ""},
      {"vembarect_p", rect(big, 0).add(standalone::scalar(2)), "Argument 3" + kNt},
      {"vembarect_p", rect(100, -1).add(standalone::scalar(2)), "Argument 5" + kAlpha},
      {"anrect", closed("anrect", 0.01, big), "Argument 3" + kNt},
      {"ancirc", closed("ancirc", 0.01, big), "Argument 3" + kNt},
      {"ancirc", closed("ancirc", 0, 100), ""},
      {"anscirc", closed("anscirc", 0.01, big), "Argument 3" + kNt},
      {"anscirc", closed("anscirc", 0, 100), "Argument 3" + kDt},
      {"anscirc", closed("anscirc", subnormal, 100), "Argument 3" + kDt},
      {"anscirc", closed("anscirc", -0.01, 100), "Argument 3" + kDt},
      {"anscirc", closed("anscirc", INFINITY, 100), "Argument 3" + kDt},
      {"anscirc", closed("anscirc", 0x1p-1022, 100), ""},
      {"vemba_att", att(0, 100, 0.5), "Argument 2" + kDt},
      {"vemba_att", att(subnormal, 100, 0.5), "Argument 2" + kDt},
      {"vemba_att", att(0.01, big, 0.5), "Argument 2" + kNt},
      {"vemba_att", att(0.01, 100, -100), "Argument 4" + kAlpha},
      {"vemba_att", att(0.01, 100, big), "Argument 4" + kAlpha},
      {"vemba_att", att(0.01, 100, 1e6), ""},
      {"bfsum", bfsum(big), "Argument 2" + kNt},
      {"bfsum", bfsum(2147483647), ""},
  };
  for (const auto& c : cases) {
    const standalone::Call r = standalone::call(c.name, 1, c.in.list());
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.failed, !c.error.empty()) << c.name;
  }
}

}  // namespace
