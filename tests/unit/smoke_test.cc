/*
 * Checks only that one plain vembarect call succeeds, not its output.
 */
#include <gtest/gtest.h>
#include "standalone.h"
TEST(Smoke, Runs) {
  using namespace standalone;
  auto p = matrix(1, 3, {0, 0, 20});
  auto ab = row({10, 10});
  // 20 mm at 1500 m/s is about sample 1333, inside the 2000.
  auto s = row({0.5, 0.5, 0.01, 2000});
  auto d = scalar(0);
  auto m = row({1, 1500, 0});
  auto c = call("vembarect", 1, {p.get(), ab.get(), s.get(), d.get(), m.get()});
  EXPECT_FALSE(c.failed) << c.error;
}
