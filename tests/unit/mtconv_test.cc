// mtconv: its loops against the plain loop bit for bit (every loop and lane type, every mode,
// sizes around the block width, values that show a term too many), and the entry called by name
// through the standalone host: its texts in test order, kernels as rows, columns and matrices,
// threads, the in-place modes and their sequences, the targets it refuses, and Ctrl-C.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calls.h"
#include "harness.h"
#include "standalone.h"
#include "time_conv.h"

namespace {

using standalone::Array;
using standalone::Class;
using testing_calls::Inputs;
using testing_calls::run_ok;
using testing_calls::col;
using testing_calls::same_bits;
using vemba::Accumulate;

const char* mode_name(Accumulate mode) {
  return mode == Accumulate::Set ? "=" : mode == Accumulate::Add ? "+=" : "-=";
}

std::vector<double> random_values(std::size_t n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = u(rng);
  return v;
}

// Integers of a few bits: every sum of products is exact, whatever the order.
std::vector<double> small_integers(std::size_t n, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> u(-8, 8);
  std::vector<double> v(n);
  for (double& x : v) x = u(rng);
  return v;
}

// The columns of a by the plain loop, each with its kernel, into y (mode as in place).
void plain_columns(const std::vector<double>& a, int m, int n, const std::vector<double>& b, int k,
                   bool per_column, std::vector<double>& y, Accumulate mode) {
  const int len = std::max(m + k - 1, 0);
  for (int i = 0; i < n; ++i)
    vemba::conv_column_plain(a.data() + static_cast<std::size_t>(i) * m, m,
                             b.data() + (per_column ? static_cast<std::size_t>(i) * k : 0), k,
                             y.data() + static_cast<std::size_t>(i) * len, mode);
}

// The lines of a console text, in any order (workers finish in any order).
std::multiset<std::string> lines(const std::string& text) {
  std::multiset<std::string> out;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t e = text.find('\n', p);
    const std::size_t end = e == std::string::npos ? text.size() : e + 1;
    out.insert(text.substr(p, end - p));
    p = end;
  }
  return out;
}

// --- The loops.

const vemba::ConvLoop kLoops[] = {vemba::ConvLoop::Chosen, vemba::ConvLoop::Rows,
                                  vemba::ConvLoop::Blocks};

std::vector<vemba::Isa> lane_types() {
  std::vector<vemba::Isa> isas{vemba::Isa::Scalar};
  if (vemba::best_isa() == vemba::Isa::Avx2) isas.push_back(vemba::Isa::Avx2);
  return isas;
}

TEST(TimeConv, EveryLoopGivesThePlainLoopsBitsForEverySizeAndMode) {
  // Sizes around the block widths (8 and 32 samples) and the chunks of the rows (1024), kernels
  // longer than the signal, and single samples on either side.
  const int ms[] = {1, 2, 3, 7, 8, 9, 31, 32, 33, 63, 64, 65, 100, 257};
  const int ks[] = {1, 2, 5, 16, 31, 32, 33, 40, 129, 300, 1100};
  std::mt19937_64 rng(11);
  for (vemba::Isa isa : lane_types()) {
    for (int m : ms) {
      for (int k : ks) {
        const std::vector<double> a = random_values(m, rng), b = random_values(k, rng);
        const std::vector<double> start = random_values(m + k - 1, rng);
        std::vector<double> work(vemba::conv_work_length(m));
        for (Accumulate mode : {Accumulate::Set, Accumulate::Add, Accumulate::Subtract}) {
          std::vector<double> want = start;
          vemba::conv_column_plain(a.data(), m, b.data(), k, want.data(), mode);
          for (vemba::ConvLoop loop : kLoops) {
            std::vector<double> got = start;
            vemba::conv_column(a.data(), m, b.data(), k, got.data(), mode, work.data(), isa, loop);
            EXPECT_TRUE(same_bits(got, want))
                << "M " << m << ", K " << k << ", " << mode_name(mode) << ", isa "
                << static_cast<int>(isa) << ", loop " << static_cast<int>(loop);
          }
        }
      }
    }
  }
}

TEST(TimeConv, NoLaneTakesATermOutsideTheColumn) {
  // An infinite kernel sample times any term the plain loop does not form (a zero beyond the
  // column's ends) would give NaN; a -0 sample in the target would turn into +0 with any added
  // zero. Zeros inside the signal give NaN where the plain loop forms them too.
  std::mt19937_64 rng(5);
  for (vemba::Isa isa : lane_types()) {
    for (int m : {1, 5, 40, 97}) {
      for (int k : {1, 3, 33, 70}) {
        std::vector<double> a = random_values(m, rng), b = random_values(k, rng);
        b[static_cast<std::size_t>(k) / 2] = HUGE_VAL;
        b[0] = -HUGE_VAL;
        if (m > 2) a[1] = 0.0;
        std::vector<double> start(static_cast<std::size_t>(m + k - 1), -0.0);
        std::vector<double> work(vemba::conv_work_length(m));
        for (Accumulate mode : {Accumulate::Set, Accumulate::Add, Accumulate::Subtract}) {
          std::vector<double> want = start;
          vemba::conv_column_plain(a.data(), m, b.data(), k, want.data(), mode);
          for (vemba::ConvLoop loop : kLoops) {
            std::vector<double> got = start;
            vemba::conv_column(a.data(), m, b.data(), k, got.data(), mode, work.data(), isa, loop);
            EXPECT_TRUE(same_bits(got, want)) << "M " << m << ", K " << k << ", " << mode_name(mode)
                                              << ", loop " << static_cast<int>(loop);
          }
        }
      }
    }
  }
}

TEST(TimeConv, EmptySignalsOrKernelsFormNoTerms) {
  // M = 0 or K = 0: "=" gives zeros (M + K - 1 of them), "+=" and "-=" leave the column.
  std::vector<double> work(vemba::conv_work_length(8));
  const std::vector<double> a{1, 2, 3, 4}, b{5, 6, 7};
  for (vemba::Isa isa : lane_types()) {
    std::vector<double> y{9, 9, 9, 9};
    vemba::conv_column(a.data(), 0, b.data(), 3, y.data(), Accumulate::Set, work.data(), isa);
    EXPECT_EQ(y, (std::vector<double>{0, 0, 9, 9}));
    y = {9, 9, 9, 9};
    vemba::conv_column(a.data(), 4, b.data(), 0, y.data(), Accumulate::Set, work.data(), isa);
    EXPECT_EQ(y, (std::vector<double>{0, 0, 0, 9}));
    y = {9, 9, 9, 9};
    vemba::conv_column(a.data(), 4, b.data(), 0, y.data(), Accumulate::Add, work.data(), isa);
    EXPECT_EQ(y, (std::vector<double>{9, 9, 9, 9}));
  }
}

// --- The entry.

Inputs conv_args(std::size_t m, std::size_t n, const std::vector<double>& a, Array b, double cpus) {
  Inputs in;
  in.add(standalone::matrix(m, n, a)).add(std::move(b)).add(standalone::scalar(cpus));
  return in;
}

struct Bad {
  int nlhs;
  std::function<Inputs()> make;
  std::string message;
};

TEST(Mtconv, BadCallsRaiseTheirMessageInTestOrder) {
  // A 3 x 2 signal matrix, a kernel of 2 samples: the in-place target is 4 x 2.
  const auto good = [] { return conv_args(3, 2, {1, 2, 3, 4, 5, 6}, col({1, 1}), 2); };
  const auto in_place = [good] { return good().add(standalone::matrix(4, 2)); };
  const auto set = [](std::function<Inputs()> base, std::size_t k, std::function<Array()> arg) {
    return [base, k, arg] { return base().set(k, arg()); };
  };
  const auto with_mode = [in_place](const char* mode) {
    return [in_place, mode] { return in_place().add(standalone::text(mode)); };
  };
  const std::string kernel_msg =
      "Argument 2 must be a vector or a matrix with the same number of columns as arg 1!";
  const std::string cpu_msg = "Argument 3 must be larger or equal to 1 (min number of CPUs)!";
  const std::vector<Bad> cases = {
      {1, [good] { return good().drop(); }, "mtconv requires 3 to 5 input arguments!"},
      {1, [in_place] { return in_place().add(standalone::text("=")).add(standalone::scalar(1)); },
       "mtconv requires 3 to 5 input arguments!"},
      {2, good, "Too many output arguments for mtconv!"},
      {1, in_place, "No output arguments required for mtconv in in-place operating mode!"},
      {1, with_mode("+="), "No output arguments required for mtconv in in-place operating mode!"},
      // The target's class comes before the mode; a text target is refused as such.
      {0, set(with_mode("*="), 3, [] { return standalone::text("abcd"); }),
       "Arg 4 must be a matrix (not a string)"},
      {0, with_mode("*="), "Non-valid string in arg 5!"},
      {0, with_mode("+ ="), "Non-valid string in arg 5!"},
      {0, with_mode(" +="), "Non-valid string in arg 5!"},
      {0, with_mode("+=x"), "Non-valid string in arg 5!"},
      {0, with_mode(""), "Non-valid string in arg 5!"},
      // The mode comes before the signals, the signals before the kernel.
      {0,
       set(with_mode("=="), 0,
           [] {
             return standalone::of_class(Class::Single, {3, 2});
           }),
       "Non-valid string in arg 5!"},
      {1,
       set(good, 0,
           [] {
             return standalone::of_class(Class::Single, {3, 2});
           }),
       "Argument 1 must be a double matrix!"},
      {1, set(good, 0, [] { return standalone::sparse(3, 2); }),
       "Argument 1 must be a double matrix!"},
      {1,
       set(set(good, 0,
               [] {
                 return standalone::of_class(Class::Logical, {3, 2});
               }),
           1, [] { return standalone::matrix(2, 3); }),
       "Argument 1 must be a double matrix!"},
      {1,
       set(good, 1,
           [] {
             return standalone::of_class(Class::Int32, {2, 1});
           }),
       "Argument 2 must be a double matrix!"},
      {1, set(good, 1, [] { return standalone::matrix(2, 3); }), kernel_msg},
      {1, set(good, 1, [] { return standalone::matrix(0, 0); }), kernel_msg},
      {1,
       set(set(good, 1, [] { return standalone::matrix(2, 3); }), 2,
           [] { return standalone::scalar(0); }),
       kernel_msg},
      {1,
       set(good, 2,
           [] {
             return standalone::row({1, 2});
           }),
       "Argument 3 must be a scalar!"},
      {1, set(good, 2, [] { return standalone::matrix(0, 0); }), "Argument 3 must be a scalar!"},
      {1, set(good, 2, [] { return standalone::text("4"); }),
       "Argument 3 must be a double matrix!"},
      {1, set(good, 2, [] { return standalone::scalar(0.5); }), cpu_msg},
      {1, set(good, 2, [] { return standalone::scalar(-3); }), cpu_msg},
      {1, set(good, 2, [] { return standalone::scalar(HUGE_VAL); }), cpu_msg},
      {1, set(good, 2, [] { return standalone::scalar(std::nan("")); }), cpu_msg},
      // The target: a real double matrix, then its rows, then its columns.
      {0,
       set(set(in_place, 3, [] { return standalone::matrix(5, 2); }), 2,
           [] { return standalone::scalar(0); }),
       cpu_msg},
      {0,
       set(in_place, 3,
           [] {
             return standalone::of_class(Class::Single, {4, 2});
           }),
       "Argument 4 must be a real double matrix!"},
      {0,
       set(in_place, 3,
           [] {
             return standalone::of_class(Class::Int32, {4, 2});
           }),
       "Argument 4 must be a real double matrix!"},
      {0,
       set(in_place, 3,
           [] {
             return standalone::of_class(Class::Logical, {4, 2});
           }),
       "Argument 4 must be a real double matrix!"},
      {0,
       set(in_place, 3,
           [] {
             return standalone::of_class(Class::Cell, {4, 2});
           }),
       "Argument 4 must be a real double matrix!"},
      {0, set(in_place, 3, [] { return standalone::sparse(4, 2); }),
       "Argument 4 must be a real double matrix!"},
      {0,
       set(in_place, 3,
           [] {
             return standalone::complex_matrix(4, 2, std::vector<double>(8),
                                               std::vector<double>(8));
           }),
       "Argument 4 must be a real double matrix!"},
      {0, set(in_place, 3, [] { return standalone::matrix(5, 2); }),
       "Wrong number of rows in argument 4!"},
      {0, set(in_place, 3, [] { return standalone::matrix(3, 2); }),
       "Wrong number of rows in argument 4!"},
      {0, set(in_place, 3, [] { return standalone::matrix(5, 3); }),
       "Wrong number of rows in argument 4!"},
      {0, set(in_place, 3, [] { return standalone::matrix(4, 3); }),
       "Wrong number of columns in argument 4!"},
      {0, set(in_place, 3, [] { return standalone::matrix(8, 1); }),
       "Wrong number of rows in argument 4!"},
  };
  for (const Bad& b : cases) {
    const Inputs in = b.make();
    const std::vector<double> target = in.args.size() > 3 && mxIsDouble(in.args[3].get())
                                           ? standalone::values(in.args[3].get())
                                           : std::vector<double>{};
    const standalone::Call c = standalone::call("mtconv", b.nlhs, in.list());
    EXPECT_TRUE(c.failed) << b.message;
    EXPECT_EQ(c.error, b.message);
    EXPECT_EQ(c.console, "") << b.message;
    // Nothing is written before the tests have passed.
    if (!target.empty()) {
      EXPECT_EQ(standalone::values(in.args[3].get()), target) << b.message;
    }
  }
}

TEST(Mtconv, TheEdgeCasesOfTheCallForms) {
  EXPECT_EQ(run_ok("mtconv", conv_args(3, 1, {1, 2, 3}, col({1, 1}), 1)),
            (std::vector<double>{1, 3, 5, 3}));
  // A kernel of one sample equal to 1 gives A back, M rows.
  const std::vector<double> a{1.5, -2, 3.25, 0, 7, -1};
  const standalone::Call c = standalone::call("mtconv", 1, conv_args(3, 2, a, col({1}), 2).list());
  ASSERT_FALSE(c.failed) << c.error;
  EXPECT_EQ(mxGetM(c.out[0].get()), 3u);
  EXPECT_EQ(mxGetN(c.out[0].get()), 2u);
  EXPECT_TRUE(same_bits(standalone::values(c.out[0].get()), a));
  // With no outputs asked for, the result still goes to the first slot (the host's "ans").
  const standalone::Call none =
      standalone::call("mtconv", 0, conv_args(3, 1, {1, 2, 3}, col({1, 1}), 1).list());
  ASSERT_FALSE(none.failed) << none.error;
  EXPECT_EQ(standalone::values(none.out[0].get()), (std::vector<double>{1, 3, 5, 3}));
  // A fifth argument that is no text leaves the mode at "=".
  Inputs in = conv_args(3, 1, {1, 2, 3}, col({1, 1}), 1);
  in.add(standalone::matrix(4, 1, {10, 10, 10, 10})).add(standalone::scalar(7));
  const standalone::Call five = standalone::call("mtconv", 0, in.list());
  ASSERT_FALSE(five.failed) << five.error;
  EXPECT_EQ(standalone::values(in.args[3].get()), (std::vector<double>{1, 3, 5, 3}));
}

TEST(Mtconv, ShapesOfEmptyAndDegenerateCalls) {
  const struct {
    std::size_t m, n, bm, bn;
    std::size_t rows;
  } cases[] = {
      {0, 3, 2, 1, 1},  // M = 0: K - 1 rows of zeros
      {5, 0, 2, 1, 6},  // no columns
      {5, 2, 1, 0, 4},  // an empty kernel: M - 1 rows of zeros
      {0, 2, 1, 1, 0},  // M + K - 1 = 0
      {0, 0, 0, 0, 0},  // a 0 x 0 kernel is a kernel matrix of N = 0 columns
  };
  for (const auto& k : cases) {
    const standalone::Call c = standalone::call(
        "mtconv", 1,
        conv_args(k.m, k.n, std::vector<double>(k.m * k.n, 1.0),
                  standalone::matrix(k.bm, k.bn, std::vector<double>(k.bm * k.bn, 1.0)), 4)
            .list());
    ASSERT_FALSE(c.failed) << c.error;
    EXPECT_EQ(mxGetM(c.out[0].get()), k.rows);
    EXPECT_EQ(mxGetN(c.out[0].get()), k.n);
    EXPECT_EQ(standalone::values(c.out[0].get()), std::vector<double>(k.rows * k.n, 0.0));
  }
}

TEST(Mtconv, EveryColumnWithItsKernelOnAnyNumberOfThreads) {
  // Sizes: K = 1, M = 1, kernels longer than the signals, N below and above the thread counts.
  const struct {
    int m, n, k;
  } sizes[] = {{1, 1, 1},     {1, 5, 9},    {40, 3, 1}, {7, 4, 30},
               {200, 17, 16}, {33, 64, 33}, {500, 2, 3}};
  enum Form { ColumnKernel, RowKernel, KernelMatrix };
  std::mt19937_64 rng(3);
  for (const auto& s : sizes) {
    const std::vector<double> a = random_values(static_cast<std::size_t>(s.m) * s.n, rng);
    const std::vector<double> kernels = random_values(static_cast<std::size_t>(s.k) * s.n, rng);
    for (Form form : {ColumnKernel, RowKernel, KernelMatrix}) {
      const bool per_column = form == KernelMatrix;
      // A K x 1 or 1 x N kernel is one vector kernel: those sizes have no kernel matrix.
      if (per_column && (s.n == 1 || s.k == 1)) continue;
      const std::vector<double> b(kernels.begin(), kernels.begin() + s.k * (per_column ? s.n : 1));
      std::vector<double> want(static_cast<std::size_t>(s.m + s.k - 1) * s.n);
      plain_columns(a, s.m, s.n, b, s.k, per_column, want, Accumulate::Set);
      for (double cpus : {1.0, 2.9, 4.0, 100.0}) {
        Array kernel = form == RowKernel ? standalone::matrix(1, s.k, b)
                       : per_column      ? standalone::matrix(s.k, s.n, b)
                                         : standalone::matrix(s.k, 1, b);
        const std::vector<double> got =
            run_ok("mtconv", conv_args(s.m, s.n, a, std::move(kernel), cpus));
        EXPECT_TRUE(same_bits(got, want)) << "M " << s.m << ", N " << s.n << ", K " << s.k
                                          << ", form " << form << ", " << cpus << " CPUs";
      }
    }
  }
}

TEST(Mtconv, InPlaceModesAndTheirSequence) {
  // Integer data: "+=" onto the convolution doubles it exactly, "-=" then leaves zeros exactly.
  std::mt19937_64 rng(8);
  const int m = 60, n = 7, k = 9;
  const std::vector<double> a = small_integers(m * n, rng), b = small_integers(k, rng);
  std::vector<double> conv((m + k - 1) * n);
  plain_columns(a, m, n, b, k, false, conv, Accumulate::Set);
  for (double cpus : {1.0, 3.0}) {
    Inputs in = conv_args(m, n, a, col(b), cpus);
    in.add(standalone::matrix(m + k - 1, n, std::vector<double>(conv.size(), 123.0)));
    const auto step = [&](const char* mode) {
      Inputs call = conv_args(m, n, a, col(b), cpus);
      call.add(std::move(in.args[3]));
      if (mode) call.add(standalone::text(mode));
      const standalone::Call c = standalone::call("mtconv", 0, call.list());
      EXPECT_FALSE(c.failed) << c.error;
      in.args[3] = std::move(call.args[3]);
      return standalone::values(in.args[3].get());
    };
    EXPECT_EQ(step(nullptr), conv) << cpus;
    std::vector<double> twice(conv);
    for (double& x : twice) x *= 2;
    EXPECT_EQ(step("+="), twice);
    EXPECT_EQ(step("-="), conv);
    EXPECT_EQ(step("-="), std::vector<double>(conv.size(), 0.0));
    EXPECT_EQ(step("-="), [&] {
      std::vector<double> neg(conv);
      for (double& x : neg) x = 0.0 - x;
      return neg;
    }());
    EXPECT_EQ(step(nullptr), conv);
    EXPECT_EQ(step("="), conv);
  }
  // Random data: each mode gives the plain loop's bits on whatever the target held.
  const std::vector<double> ra = random_values(m * n, rng), rb = random_values(k * n, rng);
  const std::vector<double> start = random_values(conv.size(), rng);
  for (Accumulate mode : {Accumulate::Set, Accumulate::Add, Accumulate::Subtract}) {
    std::vector<double> want = start;
    plain_columns(ra, m, n, rb, k, true, want, mode);
    for (double cpus : {1.0, 4.0}) {
      Inputs in = conv_args(m, n, ra, standalone::matrix(k, n, rb), cpus);
      in.add(standalone::matrix(m + k - 1, n, start)).add(standalone::text(mode_name(mode)));
      const standalone::Call c = standalone::call("mtconv", 0, in.list());
      EXPECT_FALSE(c.failed) << c.error;
      EXPECT_TRUE(same_bits(standalone::values(in.args[3].get()), want))
          << mode_name(mode) << ", " << cpus << " CPUs";
    }
  }
}

// Counts the threads a call starts (the calling thread runs the first slice).
struct CountedStarts {
  static std::atomic<int> starts;
  CountedStarts() {
    starts = 0;
    vemba::thread_create = [](pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p) {
      ++starts;
      return pthread_create(t, a, f, p);
    };
  }
  ~CountedStarts() { vemba::thread_create = pthread_create; }
};
std::atomic<int> CountedStarts::starts;

TEST(Mtconv, NoMoreThreadsThanColumns) {
  const struct {
    double cpus;
    std::size_t n;
    int started;
  } cases[] = {{8, 3, 2}, {1, 5, 0}, {4, 1, 0}, {3.7, 10, 2}, {2147483647.0, 6, 5}, {16, 0, 0}};
  for (const auto& k : cases) {
    CountedStarts counted;
    run_ok("mtconv", conv_args(4, k.n, std::vector<double>(4 * k.n, 1.0), col({1, 2}), k.cpus));
    EXPECT_EQ(CountedStarts::starts.load(), k.started) << k.cpus << " CPUs, " << k.n << " columns";
  }
}

TEST(Mtconv, AFailedThreadStartRaisesAfterTheJoins) {
  static std::atomic<int> starts;
  starts = 0;
  vemba::thread_create = [](pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p) {
    return ++starts == 2 ? EAGAIN : pthread_create(t, a, f, p);
  };
  Inputs in = conv_args(5, 6, std::vector<double>(30, 1.0), col({1, 2}), 4);
  const standalone::Call c = standalone::call("mtconv", 1, in.list());
  vemba::thread_create = pthread_create;
  EXPECT_TRUE(c.failed);
  EXPECT_EQ(c.error, "Error when creating a new thread!\n");
  EXPECT_FALSE(run_ok("mtconv", in).empty());
  // In place, the target is left as it was: no worker writes before every thread has started.
  for (const char* name : {"mtconv", "mtfftconv", "mtcopy"}) {
    starts = 0;
    vemba::thread_create = [](pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p) {
      return ++starts == 3 ? EAGAIN : pthread_create(t, a, f, p);
    };
    std::vector<double> y(6 * 6, 0.5);
    standalone::Array target = standalone::borrowed({6, 6}, y.data());
    Inputs args = conv_args(5, 6, std::vector<double>(30, 1.0), col({1, 2}), 4);
    std::vector<const mxArray*> list = args.list();
    standalone::Array rows = standalone::row({1, 5}), cols = standalone::row({1, 6});
    if (std::string(name) == "mtcopy")
      list = {target.get(), rows.get(), cols.get(), list[0], list[2]};
    else
      list.push_back(target.get());
    const standalone::Call in_place = standalone::call(name, 0, list);
    vemba::thread_create = pthread_create;
    EXPECT_EQ(in_place.error, "Error when creating a new thread!\n") << name;
    EXPECT_EQ(y, std::vector<double>(36, 0.5)) << name;
  }
}

TEST(Mtconv, AnInterruptStopsEachThreadAfterItsColumnTheRestKeepTheirContents) {
  // Asked for before the call: every worker computes its slice's first column, then bails out.
  const int m = 4, n = 6;
  const std::vector<double> a(m * n, 1.0);
  const struct {
    double cpus;
    std::string console;
    std::vector<int> computed;
  } cases[] = {
      {1, "mtconv: bailing out!\n", {0}},
      {3,
       "mtconv: thread for column 1 -> 2 bailing out!\nmtconv: thread for column 3 -> 4 bailing "
       "out!\nmtconv: thread for column 5 -> 6 bailing out!\n",
       {0, 2, 4}},
  };
  for (const auto& k : cases) {
    Inputs in = conv_args(m, n, a, col({1, 1}), k.cpus);
    in.add(standalone::matrix(m + 1, n, std::vector<double>((m + 1) * n, 9.0)));
    standalone::request_interrupt();
    const standalone::Call c = standalone::call("mtconv", 0, in.list());
    EXPECT_FALSE(standalone::interrupt_pending());
    EXPECT_TRUE(c.failed);
    EXPECT_EQ(c.error, "CTRL-C pressed!\n");
    EXPECT_EQ(lines(c.console), lines(k.console));
    std::vector<double> want((m + 1) * n, 9.0);
    for (int i : k.computed) {
      const double column[] = {1, 2, 2, 2, 1};
      std::copy(column, column + m + 1, want.begin() + i * (m + 1));
    }
    EXPECT_EQ(standalone::values(in.args[3].get()), want) << k.cpus << " CPUs";
  }
}

TEST(Mtconv, CtrlCEndsALongCall) {
  // 600 columns of 4000 samples with a kernel of 4000: about a second of work on one thread.
  const std::size_t m = 4000, n = 600, k = 4000;
  const Inputs serial =
      conv_args(m, n, std::vector<double>(m * n, 1.0), col(std::vector<double>(k, 0.5)), 1);
  const Inputs threaded =
      conv_args(m, n, std::vector<double>(m * n, 1.0), col(std::vector<double>(k, 0.5)), 3);
  // A signal that arrives after the call has ended must not end the test program.
  const auto before = std::signal(SIGINT, SIG_IGN);
  for (bool by_signal : {false, true}) {
    const standalone::Call s = testing_calls::interrupted_call("mtconv", serial, by_signal);
    EXPECT_EQ(s.error, "CTRL-C pressed!\n");
    EXPECT_EQ(s.console, "mtconv: bailing out!\n");
    const standalone::Call t = testing_calls::interrupted_call("mtconv", threaded, by_signal);
    EXPECT_EQ(t.error, "CTRL-C pressed!\n");
    EXPECT_EQ(
        lines(t.console),
        lines("mtconv: thread for column 1 -> 200 bailing out!\nmtconv: thread for column "
              "201 -> 400 bailing out!\nmtconv: thread for column 401 -> 600 bailing out!\n"));
  }
  std::signal(SIGINT, before);
  // A call after the interrupted ones runs to its end.
  EXPECT_EQ(run_ok("mtconv", conv_args(3, 1, {1, 2, 3}, col({1, 1}), 2)),
            (std::vector<double>{1, 3, 5, 3}));
}

}  // namespace
