// The frame's numbers: rounding of time indexes, offsets, sizes, and the threaded partition.
#include "frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "harness.h"

namespace {

using namespace vemba;

constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// Exact halves go to the even integer, so 2.5 gives 2 while 3.5 gives 4. The row just below 2^52
// sits where doubles are spaced 0.5 apart, the last range that can hold a tie. The -0.5 row passes
// for either sign of zero, since -0.0 == 0.
TEST(SampleRound, TiesGoToTheEvenNeighbour) {
  const struct {
    double x, expected;
  } cases[] = {
      {2.5, 2},           {3.5, 4},
      {-0.5, 0},          {-1.5, -2},
      {1.4999, 1},        {0.5, 0},
      {-2.5, -2},         {1.5, 2},
      {-3.5, -4},         {0, 0},
      {7.0, 7},           {-7.0, -7},
      {0.49999, 0},       {-0.50001, -1},
      {1e15 + 0.5, 1e15}, {4503599627370495.5, 4503599627370496.0},
      {1e300, 1e300},     {-1e300, -1e300},
  };
  for (const auto& c : cases) EXPECT_EQ(sample_round(c.x), c.expected) << c.x;
  // NaN compares unequal to itself, so it cannot be a row in the table above.
  EXPECT_TRUE(std::isnan(sample_round(std::nan(""))));
  EXPECT_EQ(sample_round(INFINITY), INFINITY);
}

// Input here is already rounded. NaN must land on I32_MIN, whereas to_int32 below turns it into 0.
TEST(SampleRound, IndexesOutsideTheIntRangeSaturate) {
  const struct {
    double rounded;
    std::int64_t expected;
  } cases[] = {
      {12, 12},
      {-12, -12},
      {2147483647.0, I32_MAX},
      {2147483648.0, I32_MAX},
      {3e9, I32_MAX},
      {-3e9, I32_MIN},
      {INFINITY, I32_MAX},
      {-INFINITY, I32_MIN},
      {std::nan(""), I32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(sample_index(c.rounded), c.expected) << c.rounded;
}

// Before the start the offset is the index itself; past the end it is it - nt + 1, so index 250 of
// 100 samples gives 151. It is never 0 for these rows, and the sign tells which end was missed.
TEST(OutOfBounds, OffsetCountsFromTheNearestEnd) {
  const struct {
    std::int64_t it;
    std::int32_t nt, offset;
  } cases[] = {
      {-1, 100, -1},
      {-37, 100, -37},
      {100, 100, 1},
      {101, 100, 2},
      {250, 100, 151},
      {5, 0, 6},
      {I32_MAX, 10, I32_MAX - 9},
      {I32_MIN, 10, I32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(out_of_bounds_offset(c.it, c.nt), c.offset) << c.it;
}

// Truncation is toward zero, so -1.5 becomes -1 rather than -2.
TEST(Sizes, SampleCountTruncatesAndSaturates) {
  const struct {
    double x;
    std::int32_t n;
  } cases[] = {{4000.9, 4000},  {-1.5, -1},       {0.99, 0},          {std::nan(""), 0},
               {1e20, I32_MAX}, {-1e20, I32_MIN}, {INFINITY, I32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(to_int32(c.x), c.n) << c.x;
}

TEST(Sizes, ColumnOffsetsDoNotWrapPastTwoToThe31) {
  // Column 2147484 of a 1000-row matrix starts past 2^31 samples.
  EXPECT_EQ(OutputMatrix::column_offset(2147484, 1000), 2147484000ull);
  // The largest product, (2^31 - 1)^2, still fits in 64 bits.
  EXPECT_EQ(OutputMatrix::column_offset(I32_MAX, I32_MAX), 4611686014132420609ull);
}

// Slices are half-open. Ten points on 4 cpus split at 0, 2, 5, 7, 10, giving sizes 2, 3, 2, 3.
// Spare cpus get no empty slice, and zero points give no slices.
TEST(Partition, ContiguousSlicesDifferingByAtMostOne) {
  const struct {
    std::int32_t no, cpus;
    std::vector<std::pair<int, int>> slices;
  } cases[] = {
      {10, 4, {{0, 2}, {2, 5}, {5, 7}, {7, 10}}},
      {3, 8, {{0, 1}, {1, 2}, {2, 3}}},
      {0, 4, {}},
      {5, 1, {{0, 5}}},
      {7, 2, {{0, 3}, {3, 7}}},
  };
  for (const auto& c : cases) {
    const std::vector<Slice> got = partition(c.no, c.cpus);
    // Must be fatal, because the loop indexes both vectors by the same k.
    ASSERT_EQ(got.size(), c.slices.size()) << c.no << " points, " << c.cpus << " cpus";
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].first_point, c.slices[k].first);
      EXPECT_EQ(got[k].end_point, c.slices[k].second);
    }
  }
}

// A bound formed as k * no / 3 already exceeds 32 bits at k = 2.
TEST(Partition, HugePointCountsDoNotOverflowTheSliceBounds) {
  const std::vector<Slice> got = partition(I32_MAX, 3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].end_point, got[1].first_point);
  EXPECT_EQ(got[2].end_point, I32_MAX);
}

}  // namespace
