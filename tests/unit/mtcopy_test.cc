// mtcopy called by name through the standalone host: its texts in test order (the ranges it
// refuses besides), the block written into its region and nothing else, sources with more rows,
// fractional range elements, threads, and an interrupt.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "calls.h"
#include "harness.h"
#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;
using testing_calls::Inputs;
using testing_calls::row;

// mtcopy(A, rows, cols, B, cpus) with A an m1 x n1 matrix of 0.5s and B an m4 x n4 matrix of
// 1, 2, 3 ... column by column.
Inputs copy_args(std::size_t m1, std::size_t n1, std::vector<double> rows, std::vector<double> cols,
                 std::size_t m4, std::size_t n4, double cpus) {
  std::vector<double> b(m4 * n4);
  for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<double>(k + 1);
  Inputs in;
  in.add(standalone::matrix(m1, n1, std::vector<double>(m1 * n1, 0.5)));
  in.add(row(rows)).add(row(cols)).add(standalone::matrix(m4, n4, b));
  in.add(standalone::scalar(cpus));
  return in;
}

// A after the call, which must succeed.
std::vector<double> copied(const Inputs& in) {
  const standalone::Call c = standalone::call("mtcopy", 0, in.list());
  EXPECT_FALSE(c.failed) << c.error;
  EXPECT_EQ(c.console, "");
  return standalone::values(in.args[0].get());
}

struct Bad {
  int nlhs;
  std::function<Inputs()> make;
  std::string message;
};

TEST(Mtcopy, BadCallsRaiseTheirMessageInTestOrder) {
  // A is 4 x 3; the region rows 2-3, columns 2-3; B is 2 x 2.
  const auto good = [] { return copy_args(4, 3, {2, 3}, {2, 3}, 2, 2, 2); };
  const auto set = [good](std::size_t k, std::function<Array()> arg) {
    return [good, k, arg] { return good().set(k, arg()); };
  };
  const auto both = [good](std::size_t k1, std::function<Array()> a1, std::size_t k2,
                           std::function<Array()> a2) {
    return [=] { return good().set(k1, a1()).set(k2, a2()); };
  };
  const auto range = [](std::vector<double> v) { return [v] { return row(v); }; };
  const std::string first2 = "1st element of argument 2 must be > 1!";
  const std::string beyond2 = "One element of argument 2 exceeds row dimension of arg 1!";
  const std::string order2 = "2nd element of argument 2 must not be smaller than the 1st!";
  const std::string first3 = "1st element of argument 3 must be > 1!";
  const std::string beyond3 = "One element of argument 3 exceeds colomn dimension of arg 1!";
  const std::string order3 = "2nd element of argument 3 must not be smaller than the 1st!";
  const std::string rows4 = "Argument 4 has not the number of rows as given by arg 2!";
  const std::string cols4 = "Argument 4 has not the number of columns as given by arg 3!";
  const std::string cpu_msg = "Argument 5 must be larger or equal to 1 (min number of CPUs)!";
  const double nan = std::nan("");
  const std::vector<Bad> cases = {
      {0, [good] { return good().drop(); }, "mtcopy requires 5 input arguments!"},
      {1, [good] { return good().add(standalone::scalar(1)); },
       "mtcopy requires 5 input arguments!"},
      {1, good, "Too many output arguments for mtcopy, none required!"},
      // The destination: a real double matrix before its ranges are read.
      {0,
       both(
           0, [] { return standalone::text("abcdefghijkl"); }, 1, range({0, 1})),
       "Argument 1 must be a real double matrix!"},
      {0,
       set(0,
           [] {
             return standalone::of_class(Class::Single, {4, 3});
           }),
       "Argument 1 must be a real double matrix!"},
      {0,
       set(0,
           [] {
             return standalone::of_class(Class::Int32, {4, 3});
           }),
       "Argument 1 must be a real double matrix!"},
      {0, set(0, [] { return standalone::sparse(4, 3); }),
       "Argument 1 must be a real double matrix!"},
      {0,
       set(0,
           [] {
             return standalone::complex_matrix(4, 3, std::vector<double>(12),
                                               std::vector<double>(12));
           }),
       "Argument 1 must be a real double matrix!"},
      // The row range.
      {0,
       set(1,
           [] {
             return standalone::of_class(Class::Int32, {1, 2});
           }),
       "Argument 2 must be a double matrix!"},
      {0, set(1, range({2})), "Argument 2 must be a 2 element vector!"},
      {0, set(1, range({1, 2, 3})), "Argument 2 must be a 2 element vector!"},
      {0, set(1, [] { return standalone::matrix(0, 0); }),
       "Argument 2 must be a 2 element vector!"},
      {0, set(1, range({0, 2})), first2},
      {0, set(1, range({0.9, 2})), first2},
      {0, set(1, range({-1, 2})), first2},
      {0, set(1, range({nan, 2})), first2},
      {0, set(1, range({-HUGE_VAL, 2})), first2},
      {0, set(1, range({5, 5})), beyond2},
      {0, set(1, range({2, 5})), beyond2},
      {0, set(1, range({2, HUGE_VAL})), beyond2},
      {0, set(1, range({HUGE_VAL, 2})), beyond2},
      {0, set(1, range({1e300, 1e300})), beyond2},
      {0, set(1, range({3, 2})), order2},
      {0, set(1, range({2, 0})), order2},
      {0, set(1, range({2, -7})), order2},
      {0, set(1, range({2.5, 2.2})), order2},
      {0, set(1, range({2, nan})), order2},
      // The ranges in argument order: the rows' refusal first.
      {0, both(1, range({3, 2}), 2, range({0, 1})), order2},
      // The column range.
      {0, set(2, [] { return standalone::text("ab"); }), "Argument 3 must be a double matrix!"},
      {0, set(2, [] { return standalone::matrix(2, 2); }),
       "Argument 3 must be a 2 element vector!"},
      {0, set(2, range({0, 2})), first3},
      {0, set(2, range({nan, nan})), first3},
      {0, set(2, range({2, 4})), beyond3},
      {0, set(2, range({4, 4})), beyond3},
      {0, set(2, range({3, 2})), order3},
      {0, set(2, range({3, nan})), order3},
      // The source: its class, then rows at least those of the range, then exactly the columns.
      {0,
       set(3,
           [] {
             return standalone::of_class(Class::Logical, {2, 2});
           }),
       "Argument 4 must be a double matrix!"},
      {0, set(3, [] { return standalone::matrix(1, 2); }), rows4},
      {0, both(1, range({1, 4}), 3, [] { return standalone::matrix(3, 2); }), rows4},
      {0, set(3, [] { return standalone::matrix(2, 3); }), cols4},
      {0, set(3, [] { return standalone::matrix(2, 1); }), cols4},
      {0,
       both(
           3, [] { return standalone::matrix(2, 1); }, 4, [] { return standalone::scalar(0); }),
       cols4},
      // The thread count.
      {0,
       set(4,
           [] {
             return row({1, 2});
           }),
       "Argument 5 must be a scalar!"},
      {0,
       set(4,
           [] {
             return standalone::of_class(Class::Uint8, {1, 1});
           }),
       "Argument 5 must be a double matrix!"},
      {0, set(4, [] { return standalone::scalar(0.99); }), cpu_msg},
      {0, set(4, [] { return standalone::scalar(HUGE_VAL); }), cpu_msg},
      {0, set(4, [nan] { return standalone::scalar(nan); }), cpu_msg},
  };
  for (const Bad& b : cases) {
    const Inputs in = b.make();
    const bool doubles = mxIsDouble(in.args[0].get()) && !mxIsSparse(in.args[0].get());
    const std::vector<double> before =
        doubles ? standalone::values(in.args[0].get()) : std::vector<double>{};
    const standalone::Call c = standalone::call("mtcopy", b.nlhs, in.list());
    EXPECT_TRUE(c.failed) << b.message;
    EXPECT_EQ(c.error, b.message);
    EXPECT_EQ(c.console, "") << b.message;
    if (doubles) {
      EXPECT_EQ(standalone::values(in.args[0].get()), before) << b.message;
    }
  }
}

TEST(Mtcopy, TheBlockLandsInItsRegionAndNowhereElse) {
  const struct {
    std::size_t m1, n1;
    std::vector<double> rows, cols;
    std::size_t m4, n4;
    double cpus;
    // The 1-based rows and columns of A that receive B's first rows.
    std::size_t r0, nrows, c0;
  } cases[] = {
      // The Part's example: rows 2-3, columns 2-3 of a 4 x 3 matrix.
      {4, 3, {2, 3}, {2, 3}, 2, 2, 2, 2, 2, 2},
      // B with more rows than the range: only its first rows are copied.
      {4, 3, {2, 3}, {2, 3}, 5, 2, 2, 2, 2, 2},
      // The range [1 1]: the first row alone.
      {4, 3, {1, 1}, {1, 3}, 1, 3, 2, 1, 1, 1},
      {4, 3, {1, 1}, {1, 1}, 3, 1, 1, 1, 1, 1},
      // The whole matrix; the last row and column alone.
      {5, 4, {1, 5}, {1, 4}, 5, 4, 3, 1, 5, 1},
      {5, 4, {5, 5}, {4, 4}, 1, 1, 1, 5, 1, 4},
      // More threads than block columns; a thread count truncated toward zero.
      {6, 9, {2, 6}, {3, 8}, 7, 6, 64, 2, 5, 3},
      {6, 9, {2, 6}, {3, 8}, 7, 6, 2.99, 2, 5, 3},
      // Fractional elements: the first row fix(R1 - 1) + 1, the count fix((R2 - R1) + 1).
      {6, 5, {1.9, 3.5}, {2.2, 3.1}, 3, 1, 1, 1, 2, 2},
      {6, 5, {2.5, 3.4}, {1, 2}, 2, 2, 1, 2, 1, 1},
  };
  for (const auto& k : cases) {
    const Inputs in = copy_args(k.m1, k.n1, k.rows, k.cols, k.m4, k.n4, k.cpus);
    std::vector<double> want(k.m1 * k.n1, 0.5);
    for (std::size_t c = 0; c < k.n4; ++c)
      for (std::size_t r = 0; r < k.nrows; ++r)
        want[(k.c0 - 1 + c) * k.m1 + (k.r0 - 1 + r)] = static_cast<double>(c * k.m4 + r + 1);
    EXPECT_EQ(copied(in), want) << k.m1 << " x " << k.n1 << ", rows " << k.rows[0] << " "
                                << k.rows[1] << ", cols " << k.cols[0] << " " << k.cols[1];
  }
}

TEST(Mtcopy, OnlyTheRealPartOfTheSourceAndAnyShapeOfRange) {
  Inputs in = copy_args(3, 2, {1, 2}, {1, 2}, 2, 2, 1);
  in.set(3, standalone::complex_matrix(2, 2, {1, 2, 3, 4}, {9, 9, 9, 9}));
  in.set(1, standalone::matrix(2, 1, {2, 3}));
  EXPECT_EQ(copied(in), (std::vector<double>{0.5, 1, 2, 0.5, 3, 4}));
}

TEST(Mtcopy, OneThreadPerBlockColumnAtMost) {
  struct Counted {
    static std::atomic<int>& starts() {
      static std::atomic<int> n{0};
      return n;
    }
  };
  const struct {
    double cpus;
    std::size_t ncols;
    int started;  // the calling thread copies the first slice
  } cases[] = {{8, 3, 2}, {1, 4, 0}, {3, 1, 0}, {4, 9, 3}};
  for (const auto& k : cases) {
    Counted::starts() = 0;
    vemba::thread_create = [](pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p) {
      ++Counted::starts();
      return pthread_create(t, a, f, p);
    };
    copied(copy_args(2, 10, {1, 2}, {1, static_cast<double>(k.ncols)}, 2, k.ncols, k.cpus));
    vemba::thread_create = pthread_create;
    EXPECT_EQ(Counted::starts().load(), k.started) << k.cpus << " CPUs, " << k.ncols << " columns";
  }
}

TEST(Mtcopy, AnInterruptStopsEveryThreadAfterItsColumnWithTheThreadLine) {
  // Asked for before the call: each worker copies its first column and bails out, one worker
  // as well as several.
  const struct {
    double cpus;
    std::vector<std::string> lines;
    std::vector<std::size_t> copied;  // block columns
  } cases[] = {
      {1, {"mtcopy: thread for column 1 -> 4 bailing out!\n"}, {0}},
      {2,
       {"mtcopy: thread for column 1 -> 2 bailing out!\n",
        "mtcopy: thread for column 3 -> 4 bailing out!\n"},
       {0, 2}},
  };
  for (const auto& k : cases) {
    const Inputs in = copy_args(3, 4, {1, 3}, {1, 4}, 3, 4, k.cpus);
    standalone::request_interrupt();
    const standalone::Call c = standalone::call("mtcopy", 0, in.list());
    EXPECT_FALSE(standalone::interrupt_pending());
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(c.error, "CTRL-C pressed!\n");
    std::size_t length = 0;
    for (const std::string& line : k.lines) {
      EXPECT_NE(c.console.find(line), std::string::npos) << line;
      length += line.size();
    }
    EXPECT_EQ(c.console.size(), length) << c.console;
    std::vector<double> want(12, 0.5);
    for (std::size_t col : k.copied)
      for (std::size_t r = 0; r < 3; ++r) want[col * 3 + r] = static_cast<double>(col * 3 + r + 1);
    EXPECT_EQ(standalone::values(in.args[0].get()), want) << k.cpus << " CPUs";
  }
}

}  // namespace
