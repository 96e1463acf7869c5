// The standalone host's arrays for hosts that hold their own storage (the Python module, Octave's
// native entries): a borrowed block is the caller's, written in place by an in-place plug-in (only
// when the host lent it as the caller's own) and never freed; a released block leaves the array
// and belongs to the caller.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host.h"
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

TEST(Borrowed, AnInPlacePluginWritesOnlyIntoATargetThatHoldsItsOwnData) {
  // What the host tells of the target's data: its own, or held by others too (a shared buffer,
  // a temporary, an element). The refusal comes after every argument test, before any write.
  const struct {
    vemba::Ownership ownership;
    const char* text;  // after "Argument <pos> is written in place but "
  } owners[] = {
      {vemba::Ownership::Own, nullptr},
      {vemba::Ownership::Shared,
       "shares its data with another variable, element or array: Y(1) = Y(1) gives a variable "
       "data of its own!"},
      {vemba::Ownership::Temporary,
       "holds no variable's data (an expression or a slice): the result would be lost!"},
      {vemba::Ownership::Element,
       "is an element of a cell or struct, not a variable: pass a variable of its own!"},
  };
  for (const auto& o : owners) {
    for (const char* name : {"mtconv", "mtfftconv", "mtsumfftconv", "mtcopy"}) {
      const bool copy = std::string(name) == "mtcopy";
      const bool sum = std::string(name) == "mtsumfftconv";
      std::vector<double> y(7 * 2, 0.0), a(5 * 2 * (sum ? 3 : 1), 1.0), b(3 * (sum ? 3 : 2), 1.0);
      standalone::Array target = standalone::borrowed({7, 2}, y.data(), nullptr, o.ownership);
      standalone::Array A = sum ? standalone::borrowed({5, 2, 3}, a.data())
                                : standalone::borrowed({5, 2}, a.data());
      standalone::Array B = standalone::borrowed({3, sum ? 3 : 2}, b.data());
      standalone::Array cpus = standalone::scalar(2);
      standalone::Array rows = standalone::row({1, 7}), cols = standalone::row({1, 2});
      standalone::Array block = standalone::matrix(7, 2, std::vector<double>(14, 1.0));
      const standalone::Call c =
          copy ? standalone::call(name, 0, {target.get(), rows.get(), cols.get(), block.get(),
                                            cpus.get()})
               : standalone::call(name, 0, {A.get(), B.get(), cpus.get(), target.get()});
      if (!o.text) {
        EXPECT_FALSE(c.failed) << name << ": " << c.error;
        EXPECT_NE(y, std::vector<double>(14, 0.0)) << name;
      } else {
        EXPECT_EQ(c.error, std::string("Argument ") + (copy ? "1" : "4") +
                               " is written in place but " + o.text)
            << name;
        EXPECT_EQ(y, std::vector<double>(14, 0.0)) << name;
      }
    }
  }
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
