// The standalone host's arrays for hosts that hold their own storage (the Python module): a
// borrowed block is the caller's, written in place by an in-place plug-in and never freed; a
// released block leaves the array and belongs to the caller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "standalone.h"

namespace {

TEST(Borrowed, AnInPlacePluginWritesIntoTheCallersStorage) {
  std::vector<double> a(4 * 3, 0.5);
  std::vector<double> b = {1, 2, 3, 4};
  {
    standalone::Array target = standalone::borrowed({4, 3}, a.data());
    standalone::Array block = standalone::borrowed({2, 2}, b.data());
    EXPECT_EQ(mxGetPr(target.get()), a.data());
    EXPECT_EQ(mxGetM(target.get()), 4u);
    EXPECT_EQ(mxGetN(target.get()), 3u);
    standalone::Array rows = standalone::row({2, 3}), cols = standalone::row({1, 2});
    standalone::Array cpus = standalone::scalar(2);
    const standalone::Call c = standalone::call(
        "mtcopy", 0, {target.get(), rows.get(), cols.get(), block.get(), cpus.get()});
    ASSERT_FALSE(c.failed) << c.error;
  }
  // The arrays are gone, the storage is still the caller's, and it holds the block.
  const std::vector<double> expected = {0.5, 1, 2, 0.5, 0.5, 3, 4, 0.5, 0.5, 0.5, 0.5, 0.5};
  EXPECT_EQ(a, expected);
}

TEST(Borrowed, ComplexBlocksAndTheirSharing) {
  std::vector<double> re = {1, 2, 3}, im = {4, 5, 6};
  standalone::Array z = standalone::borrowed({1, 3}, re.data(), im.data());
  EXPECT_TRUE(mxIsComplex(z.get()));
  EXPECT_EQ(mxGetPi(z.get()), im.data());
  // A borrowed block is never handed out: it is not the array's to give.
  EXPECT_EQ(standalone::release_data(z.get()), nullptr);
  standalone::Array empty = standalone::borrowed({0, 0}, nullptr);
  EXPECT_EQ(mxGetPr(empty.get()), nullptr);
  EXPECT_EQ(mxGetNumberOfElements(empty.get()), 0u);
}

TEST(Released, AnOutputsBlockBelongsToTheCallerAfterwards) {
  standalone::Array m = standalone::matrix(2, 2, {1, 2, 3, 4});
  double* data = standalone::release_data(m.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(mxGetPr(m.get()), nullptr);
  EXPECT_EQ(mxGetM(m.get()), 2u);
  EXPECT_EQ(data[3], 4);
  m.reset();
  std::free(data);
  standalone::Array text = standalone::text("ab");
  EXPECT_EQ(standalone::release_data(text.get()), nullptr);
}

}  // namespace
