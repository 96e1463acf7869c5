// mtfftconv and mtsumfftconv called by name through the standalone host: the planning rigor and
// the planner's thread count as FFTW itself records them, the entries' texts in test order,
// results against a plain direct convolution over a table of sizes, serial and threaded bits,
// the in-place modes and their sequences, the page sums, wisdom out and in, failures raised after
// the joins, and Ctrl-C.
//
// The first test must stay first: it watches each plug-in's rigor change from estimate to
// measure, which happens once per process. Once it is measure, a plan is chosen by timing, so
// two calls give the same bits only when the second finds the first one's wisdom: after a
// four-argument in-place call (which forgets all wisdom) results are compared to rounding.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "calls.h"
#include "fft_conv.h"
#include "harness.h"
#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;
using testing_calls::Inputs;
using testing_calls::run_ok;
using testing_calls::same_bits;

std::vector<double> random_values(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> v(n);
  for (double& x : v) x = u(gen);
  return v;
}

// An M x N x L double array from column-major values.
Array cube(std::size_t m, std::size_t n, std::size_t l, const std::vector<double>& values) {
  Array a = standalone::of_class(
      Class::Double, {static_cast<mwSize>(m), static_cast<mwSize>(n), static_cast<mwSize>(l)});
  std::copy(values.begin(), values.end(), mxGetPr(a.get()));
  return a;
}

std::string text_of(const mxArray* a) {
  std::vector<char> buffer(mxGetNumberOfElements(a) + 1);
  mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
  return buffer.data();
}

// The plain direct convolution, column by column, in long double: y(m, i) = sum_j a(j, i) *
// b(m - j, kernel column of i).
std::vector<double> direct(const std::vector<double>& a, std::size_t m, std::size_t n,
                           const std::vector<double>& b, std::size_t k, bool per_column) {
  const std::size_t o = m + k - 1;
  std::vector<double> y(o * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t r = 0; r < o; ++r) {
      long double s = 0;
      for (std::size_t j = 0; j < m; ++j)
        if (r >= j && r - j < k)
          s += static_cast<long double>(a[i * m + j]) * b[(per_column ? i * k : 0) + r - j];
      y[i * o + r] = static_cast<double>(s);
    }
  return y;
}

// |x - ref| within tol of the largest |ref| at every element.
void expect_close(const std::vector<double>& x, const std::vector<double>& ref, double tol,
                  const std::string& label) {
  ASSERT_EQ(x.size(), ref.size()) << label;
  double top = 0, worst = 0;
  for (double v : ref) top = std::max(top, std::fabs(v));
  for (std::size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::fabs(x[i] - ref[i]));
  EXPECT_LE(worst, tol * std::max(top, 1e-300)) << label << ": worst " << worst << " of " << top;
}

// True when FFTW holds wisdom for the real-to-complex transform of n samples planned with at
// least the flag's rigor at the planner's present thread count.
bool wisdom_for(int n, unsigned flag) {
  double* r = fftw_alloc_real(static_cast<std::size_t>(n));
  fftw_complex* c = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
  fftw_plan p = fftw_plan_dft_r2c_1d(n, r, c, flag | FFTW_WISDOM_ONLY);
  if (p) fftw_destroy_plan(p);
  fftw_free(r);
  fftw_free(c);
  return p != nullptr;
}

// An mtfftconv call of m x n signals and a vector kernel of k samples.
Inputs conv_args(std::size_t m, std::size_t n, std::size_t k, double cpus, unsigned seed = 1) {
  Inputs in;
  in.add(standalone::matrix(m, n, random_values(m * n, seed)));
  in.add(standalone::matrix(k, 1, random_values(k, seed + 1)));
  in.add(standalone::scalar(cpus));
  return in;
}

// An mtsumfftconv call of m x n x l pages and k x l kernels.
Inputs sum_args(std::size_t m, std::size_t n, std::size_t l, std::size_t k, double cpus,
                unsigned seed = 1) {
  Inputs in;
  in.add(cube(m, n, l, random_values(m * n * l, seed)));
  in.add(standalone::matrix(k, l, random_values(k * l, seed + 1)));
  in.add(standalone::scalar(cpus));
  return in;
}

TEST(FftConv, PlansWithEstimateUntilACallAsksForTwoOutputsThenWithMeasure) {
  // Lengths of the factors 2, 3, 5 and 7 are transformed as they are.
  fftw_forget_wisdom();
  ASSERT_FALSE(run_ok("mtfftconv", conv_args(90, 3, 7, 1)).empty());  // 96 samples
  EXPECT_TRUE(wisdom_for(96, FFTW_ESTIMATE));
  EXPECT_FALSE(wisdom_for(96, FFTW_MEASURE));
  // The switch comes before any test: a refused call with two outputs makes it too.
  Inputs bad = conv_args(90, 3, 7, 1);
  bad.set(2, standalone::scalar(0));
  EXPECT_TRUE(standalone::call("mtfftconv", 2, bad.list()).failed);
  ASSERT_FALSE(run_ok("mtfftconv", conv_args(100, 3, 1, 1)).empty());  // 100 samples
  EXPECT_TRUE(wisdom_for(100, FFTW_MEASURE));
  ASSERT_FALSE(run_ok("mtfftconv", conv_args(110, 3, 3, 1)).empty());  // 112 samples
  EXPECT_TRUE(wisdom_for(112, FFTW_MEASURE)) << "the rigor stays measure";
  // mtsumfftconv has a setting of its own.
  ASSERT_FALSE(run_ok("mtsumfftconv", sum_args(110, 2, 2, 11, 1)).empty());  // 120 samples
  EXPECT_TRUE(wisdom_for(120, FFTW_ESTIMATE));
  EXPECT_FALSE(wisdom_for(120, FFTW_MEASURE));
  ASSERT_FALSE(run_ok("mtsumfftconv", sum_args(110, 2, 2, 11, 1), 2).empty());
  EXPECT_TRUE(wisdom_for(120, FFTW_MEASURE));
}

TEST(FftConv, PlansAreSingleThreadedAndTheHostsThreadCountIsPutBack) {
  ASSERT_NE(fftw_init_threads(), 0);
  fftw_forget_wisdom();
  fftw_plan_with_nthreads(3);
  ASSERT_FALSE(run_ok("mtfftconv", conv_args(120, 4, 7, 2)).empty());        // 126 samples
  ASSERT_FALSE(run_ok("mtsumfftconv", sum_args(120, 4, 2, 15, 2)).empty());  // 134 -> 135
  EXPECT_EQ(fftw_planner_nthreads(), 3);
  EXPECT_FALSE(wisdom_for(126, FFTW_ESTIMATE)) << "planned with the host's 3 threads";
  // Error exits put it back too, also those raised while the planner is held.
  Inputs fake = conv_args(120, 4, 7, 2).add(standalone::text("(fftw_wisdom junk)"));
  EXPECT_EQ(standalone::call("mtfftconv", 1, fake.list()).error, "Failed to load fftw wisdom!");
  EXPECT_EQ(fftw_planner_nthreads(), 3);
  fftw_plan_with_nthreads(1);
  EXPECT_TRUE(wisdom_for(126, FFTW_ESTIMATE));
  EXPECT_TRUE(wisdom_for(135, FFTW_ESTIMATE));
}

struct Bad {
  int nlhs;
  std::function<Inputs()> make;
  std::string message;
};

void expect_refused(const std::string& name, const std::vector<Bad>& cases) {
  for (const Bad& b : cases) {
    const Inputs in = b.make();
    std::vector<std::vector<double>> before;
    for (const Array& a : in.args)
      before.push_back(mxIsDouble(a.get()) ? standalone::values(a.get()) : std::vector<double>{});
    const standalone::Call r = standalone::call(name, b.nlhs, in.list());
    EXPECT_TRUE(r.failed) << b.message;
    EXPECT_EQ(r.error, b.message);
    EXPECT_EQ(r.console, "") << b.message;
    for (const Array& a : r.out) EXPECT_EQ(a, nullptr) << b.message;
    // Nothing is written into a refused call's arguments.
    for (std::size_t k = 0; k < in.args.size(); ++k) {
      if (!mxIsDouble(in.args[k].get())) continue;
      EXPECT_TRUE(same_bits(standalone::values(in.args[k].get()), before[k])) << b.message;
    }
  }
}

TEST(Mtfftconv, BadCallsRaiseTheirMessageInTestOrder) {
  // A 5 x 3 signal matrix, a 2-sample kernel: targets are 6 x 3.
  const auto good = [] { return conv_args(5, 3, 2, 2); };
  const auto with = [good](std::vector<std::function<Array()>> extra) {
    return [good, extra] {
      Inputs in = good();
      for (const auto& e : extra) in.add(e());
      return in;
    };
  };
  const auto target = [] { return standalone::matrix(6, 3); };
  const auto text = [](const char* s) { return [s] { return standalone::text(s); }; };
  const auto num = [](double v) { return [v] { return standalone::scalar(v); }; };
  const auto set = [good](std::size_t k, std::function<Array()> arg,
                          std::vector<std::function<Array()>> extra = {}) {
    return [good, k, arg, extra] {
      Inputs in = good().set(k, arg());
      for (const auto& e : extra) in.add(e());
      return in;
    };
  };
  const char* wisdom = "(fftw-3 fftw_wisdom)";
  const std::string in_place_out =
      "4th arg is not a fftw wisdom string and in-place mode is assumed. But then there should "
      "be no output args!";
  const std::string counts = "mtfftconv requires 3 to 6 input arguments!";
  expect_refused(
      "mtfftconv",
      {
          {1, [good] { return good().drop(); }, counts},
          {3, [good] { return good().drop(); }, counts},
          {0, with({target, text("="), text(wisdom), text("=")}), counts},
          {3, good, "Too many output arguments for mtfftconv!"},
          {1, with({text("fftw_wisdom")}),
           "The string in arg 4 do not seem to be in fftw wisdom format!"},
          {3, with({text(" (fftw_wisdom")}),
           "The string in arg 4 do not seem to be in fftw wisdom format!"},
          {3, with({text(wisdom)}), "Too many output arguments for mtfftconv!"},
          {1, with({target}), in_place_out},
          {0, with({target, num(1)}), "Argument 5 is not a valid string format!"},
          {0, with({target, text("*=")}), "Non-valid string in arg 5!"},
          {0, with({target, text(" +=")}), "Non-valid string in arg 5!"},
          {0, with({target, text("+ =")}), "Non-valid string in arg 5!"},
          {1, with({target, text("+=")}), in_place_out},
          {1, with({target, text(wisdom)}), in_place_out},
          {0, with({target, num(1), num(1)}), "Argument 6 is not a valid string format!"},
          {0, with({target, text(wisdom), text("*=")}), "Non-valid string in arg 6!"},
          {0, with({target, text(wisdom), text(wisdom)}), "Non-valid string in arg 6!"},
          {0, with({target, num(1), text("+=")}), "Argument 5 must be a string!"},
          {0, with({target, text("+="), text("+=")}),
           "The string in 5th arg do not seem to be in a fftw wisdom format!"},
          {1, with({target, text(wisdom), text("-=")}), in_place_out},
          {1,
           set(0,
               [] {
                 return standalone::of_class(Class::Single, {5, 3});
               }),
           "Argument 1 must be a double matrix!"},
          {1, set(1, [] { return standalone::matrix(2, 2); }),
           "Argument 2 must be a vector or a matrix with the same number of columns as arg 1!"},
          {1,
           set(1,
               [] {
                 return standalone::of_class(Class::Int32, {2, 1});
               }),
           "Argument 2 must be a double matrix!"},
          {1,
           set(2,
               [] {
                 return standalone::row({1, 2});
               }),
           "Argument 3 must be a scalar!"},
          {1, set(2, [] { return standalone::matrix(0, 0); }), "Argument 3 must be a scalar!"},
          {1, set(2, [] { return standalone::scalar(0.99); }),
           "Argument 3 must be larger or equal to 1 (min number of CPUs)!"},
          {1, set(2, [] { return standalone::scalar(HUGE_VAL); }),
           "Argument 3 must be larger or equal to 1 (min number of CPUs)!"},
          {0, with({[] { return standalone::matrix(7, 3); }}),
           "Wrong number of rows in argument 4!"},
          {0, with({[] { return standalone::matrix(6, 2); }, text("+=")}),
           "Wrong number of columns in argument 4!"},
          {0, with({[] { return standalone::text("xxxxxxxxxxxxxxxxxx"); }, text("=")}),
           "Argument 4 must be a real double matrix!"},
          {0, with({[] {
             return standalone::of_class(Class::Single, {6, 3});
           }}),
           "Argument 4 must be a real double matrix!"},
          {0, with({[] { return standalone::complex_matrix(6, 3, {}, {}); }, text("-=")}),
           "Argument 4 must be a real double matrix!"},
          {0, with({[] { return standalone::sparse(6, 3); }, text(wisdom), text("=")}),
           "Argument 4 must be a real double matrix!"},
          {1, with({text("(fftw_wisdom junk)")}), "Failed to load fftw wisdom!"},
          {0, with({target, text(wisdom)}), "Failed to load fftw wisdom!"},
          {0, with({target, text("(fftw-3.3.10 fftw_wisdom #x0 #x0 #x0 #x0\n)"), text("+=")}),
           "Failed to load fftw wisdom!"},
      });
  // A target that is one of the sources would be overwritten while it is read.
  Inputs same = conv_args(6, 3, 1, 2);
  const standalone::Call c = standalone::call(
      "mtfftconv", 0,
      {same.args[0].get(), same.args[1].get(), same.args[2].get(), same.args[0].get()});
  EXPECT_EQ(c.error, "Argument 4 must not share its data with the arguments it is computed from!");
}

TEST(Mtsumfftconv, BadCallsRaiseTheirMessageInTestOrder) {
  // 5 x 3 x 2 pages, 2 x 2 kernels: targets are 6 x 3.
  const auto good = [] { return sum_args(5, 3, 2, 2, 2); };
  const auto with = [good](std::vector<std::function<Array()>> extra) {
    return [good, extra] {
      Inputs in = good();
      for (const auto& e : extra) in.add(e());
      return in;
    };
  };
  const auto set = [good](std::size_t k, std::function<Array()> arg) {
    return [good, k, arg] { return good().set(k, arg()); };
  };
  const auto target = [] { return standalone::matrix(6, 3); };
  const auto text = [](const char* s) { return [s] { return standalone::text(s); }; };
  const char* wisdom = "(fftw-3 fftw_wisdom)";
  const std::string no_out =
      "No output arguments required for mtsumfftconv in in-place operating mode!";
  const std::string counts = "mtsumfftconv requires 3 to 5 input arguments!";
  expect_refused("mtsumfftconv",
                 {
                     {1, [good] { return good().drop(); }, counts},
                     {3, [good] { return good().drop(); }, counts},
                     {0, with({target, text(wisdom), text("+=")}), counts},
                     {3, good, "Too many output arguments for mtsumfftconv!"},
                     {1, with({text("wisdom")}),
                      "The string in arg 4 do not seem to be in fftw wisdom format!"},
                     {3, with({text(wisdom)}), "Too many output arguments for mtsumfftconv!"},
                     {1, with({target}), no_out},
                     {0, with({target, [] { return standalone::scalar(1); }}),
                      "Argument 5 do not seem to be in fftw wisdom string format!"},
                     {0, with({target, text("+=")}),
                      "The string in arg 5 do not seem to be in fftw wisdom format!"},
                     {1, with({target, text(wisdom)}), no_out},
                     {1, set(0, [] { return standalone::matrix(5, 6); }),
                      "Argument 1 should be a 3D Matrix\n"},
                     {1,
                      set(0,
                          [] {
                            return standalone::of_class(Class::Double, {5, 3, 1, 2});
                          }),
                      "Argument 1 should be a 3D Matrix\n"},
                     {1,
                      set(0,
                          [] {
                            return standalone::of_class(Class::Single, {5, 3, 2});
                          }),
                      "Argument 1 must be a double matrix!"},
                     {1, set(1, [] { return standalone::matrix(2, 3); }),
                      "3rd dimension of arg 1 must match the number of columns in arg 2\n"},
                     {1, set(1, [] { return standalone::matrix(4, 1); }),
                      "3rd dimension of arg 1 must match the number of columns in arg 2\n"},
                     {1,
                      set(1,
                          [] {
                            return standalone::of_class(Class::Logical, {2, 2});
                          }),
                      "Argument 2 must be a double matrix!"},
                     {1,
                      set(2,
                          [] {
                            return standalone::row({1, 2});
                          }),
                      "Argument 3 must be a scalar!"},
                     {1, set(2, [] { return standalone::scalar(-3); }),
                      "Argument 3 must be larger or equal to 1 (min number of CPUs)!"},
                     {0, with({[] { return standalone::matrix(5, 3); }}),
                      "Wrong number of rows in argument 4!"},
                     {0, with({[] { return standalone::matrix(6, 4); }, text(wisdom)}),
                      "Wrong number of columns in argument 4!"},
                     {0, with({[] {
                        return standalone::of_class(Class::Int32, {6, 3});
                      }}),
                      "Argument 4 must be a real double matrix!"},
                     {1, with({text("(fftw_wisdom junk)")}), "Failed to load fftw wisdom!"},
                     {0, with({target, text("(fftw_wisdom)")}), "Failed to load fftw wisdom!"},
                 });
}

enum class Shape { Column, Row, Matrix };

TEST(Mtfftconv, EqualsTheDirectConvolutionOverATableOfSizes) {
  using S = Shape;
  const struct {
    std::size_t m, n, k;
    Shape kernel;
    double cpus;
  } cases[] = {
      {3, 1, 2, S::Column, 1},       // the smallest case
      {40, 6, 1, S::Column, 4},      // K = 1: the signals themselves
      {1, 5, 30, S::Row, 2},         // M = 1: the kernel scaled per column
      {1, 1, 1, S::Column, 8},       // a single product
      {100, 7, 13, S::Row, 3},       // a row vector is the same kernel as a column
      {64, 9, 17, S::Matrix, 4},     // one kernel per column
      {250, 3, 40, S::Matrix, 16},   // fewer columns than threads
      {997, 40, 13, S::Column, 3},   // more columns than threads; 1009 samples, a prime
      {2000, 5, 200, S::Column, 2},  // 2199 = 3 x 733 samples
      {0, 3, 5, S::Column, 2},       // no signal samples: 4 zero rows
      {0, 4, 9, S::Matrix, 3},       // the same with one kernel per column
      {7, 1, 0, S::Column, 1},       // no kernel samples: 6 zero rows
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.m) + " x " + std::to_string(c.n) +
                              ", K = " + std::to_string(c.k) + ", " + std::to_string(c.cpus) +
                              " CPUs";
    const std::vector<double> a = random_values(c.m * c.n, 7);
    const bool per_column = c.kernel == Shape::Matrix;
    const std::size_t bsize = per_column ? c.k * c.n : c.k;
    const std::vector<double> b = random_values(bsize, 8);
    Inputs in;
    in.add(standalone::matrix(c.m, c.n, a));
    if (c.kernel == Shape::Row)
      in.add(standalone::matrix(1, c.k, b));
    else
      in.add(standalone::matrix(c.k, per_column ? c.n : 1, b));
    in.add(standalone::scalar(c.cpus));
    const standalone::Call r = standalone::call("mtfftconv", 1, in.list());
    ASSERT_FALSE(r.failed) << label << ": " << r.error;
    EXPECT_EQ(mxGetM(r.out[0].get()), c.m + c.k - 1) << label;
    EXPECT_EQ(mxGetN(r.out[0].get()), c.n) << label;
    const std::vector<double> ref = direct(a, c.m, c.n, b, c.k, per_column);
    expect_close(standalone::values(r.out[0].get()), ref, 1e-12, label);
  }
}

TEST(Mtfftconv, SmallExampleAndEmptyShapes) {
  Inputs in;
  in.add(standalone::matrix(3, 1, {1, 2, 3})).add(standalone::matrix(2, 1, {1, 1}));
  in.add(standalone::scalar(1));
  expect_close(run_ok("mtfftconv", in), {1, 3, 5, 3}, 1e-15, "[1 2 3] * [1 1]");
  // M + K - 1 below 1 rows, or no columns: empty results of the stated shape.
  for (const auto& s : std::vector<std::array<std::size_t, 3>>{{0, 4, 1}, {5, 0, 3}, {0, 1, 0}}) {
    Inputs e;
    e.add(standalone::matrix(s[0], s[1])).add(standalone::matrix(s[2], 1));
    e.add(standalone::scalar(2));
    const standalone::Call r = standalone::call("mtfftconv", 1, e.list());
    ASSERT_FALSE(r.failed) << r.error;
    const std::int64_t rows = static_cast<std::int64_t>(s[0] + s[2]) - 1;
    EXPECT_EQ(mxGetM(r.out[0].get()), static_cast<std::size_t>(std::max<std::int64_t>(rows, 0)));
    EXPECT_EQ(mxGetN(r.out[0].get()), s[1]);
  }
}

TEST(FftConv, SerialAndThreadedCallsGiveTheSameBits) {
  for (double cpus : {2.0, 3.0, 7.9, 64.0}) {
    Inputs serial = conv_args(300, 11, 25, 1), threaded = conv_args(300, 11, 25, cpus);
    EXPECT_TRUE(same_bits(run_ok("mtfftconv", serial), run_ok("mtfftconv", threaded))) << cpus;
    Inputs kernels = conv_args(300, 11, 25, 1);
    kernels.set(1, standalone::matrix(25, 11, random_values(275, 3)));
    const std::vector<double> one = run_ok("mtfftconv", kernels);
    kernels.set(2, standalone::scalar(cpus));
    EXPECT_TRUE(same_bits(one, run_ok("mtfftconv", kernels))) << cpus;
    EXPECT_TRUE(same_bits(run_ok("mtsumfftconv", sum_args(200, 11, 3, 20, 1)),
                          run_ok("mtsumfftconv", sum_args(200, 11, 3, 20, cpus))))
        << cpus;
  }
}

// The in-place target: a matrix the test keeps and reads after each call.
struct Target {
  Array y;
  Target(std::size_t m, std::size_t n, std::vector<double> v) : y(standalone::matrix(m, n, v)) {}
  std::vector<double> values() const { return standalone::values(y.get()); }
};

standalone::Call in_place(const char* name, const Inputs& in, const Target& t,
                          std::vector<const char*> texts = {}) {
  std::vector<const mxArray*> args = in.list();
  args.push_back(t.y.get());
  std::vector<Array> kept;
  for (const char* s : texts) {
    kept.push_back(standalone::text(s));
    args.push_back(kept.back().get());
  }
  return standalone::call(name, 0, args);
}

TEST(Mtfftconv, InPlaceModesAndTheirSequences) {
  const Inputs in = conv_args(120, 5, 9, 3);
  const std::vector<double> r = run_ok("mtfftconv", in);
  const std::vector<double> y0 = random_values(r.size(), 11);
  std::vector<double> plus(r.size()), minus(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) {
    plus[i] = r[i] + y0[i];
    minus[i] = y0[i] - r[i];
  }
  const struct {
    std::vector<const char*> texts;
    const std::vector<double>& expected;
  } modes[] = {
      {{"="}, r},         {{"+="}, plus}, {{"-="}, minus},
      {{"+=junk"}, plus}, {{"=="}, r},    {{"-=  "}, minus},
  };
  for (const auto& m : modes) {
    Target t(128, 5, y0);
    const standalone::Call c = in_place("mtfftconv", in, t, m.texts);
    ASSERT_FALSE(c.failed) << c.error;
    EXPECT_EQ(c.out[0], nullptr);
    // The same transforms as the new result: the same bits before the mode is applied.
    EXPECT_TRUE(same_bits(t.values(), m.expected)) << m.texts[0];
  }
  // "+=" into the convolution doubles it, "-=" then takes it back, and once more leaves zeros;
  // a four-argument call after "-=" overwrites (it forgets the wisdom first: it comes last).
  Target t(128, 5, r);
  ASSERT_FALSE(in_place("mtfftconv", in, t, {"+="}).failed);
  std::vector<double> twice(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) twice[i] = r[i] + r[i];
  EXPECT_TRUE(same_bits(t.values(), twice));
  ASSERT_FALSE(in_place("mtfftconv", in, t, {"-="}).failed);
  EXPECT_TRUE(same_bits(t.values(), r));
  ASSERT_FALSE(in_place("mtfftconv", in, t, {"-="}).failed);
  EXPECT_EQ(t.values(), std::vector<double>(r.size(), 0.0));
  ASSERT_FALSE(in_place("mtfftconv", in, t).failed);
  expect_close(t.values(), r, 1e-14, "four arguments after -=");
}

TEST(Mtsumfftconv, SumsThePagesConvolutions) {
  const struct {
    std::size_t m, n, l, k;
    double cpus;
  } cases[] = {
      {50, 4, 2, 7, 2},  {3, 1, 5, 2, 1},   {1, 6, 3, 9, 4},
      {200, 9, 4, 1, 3}, {97, 2, 6, 33, 8}, {0, 3, 2, 4, 2},  // no signal samples: 3 zero rows
      {6, 2, 3, 0, 2},                                        // no kernel samples: 5 zero rows
  };
  for (const auto& c : cases) {
    const std::string label = std::to_string(c.m) + " x " + std::to_string(c.n) + " x " +
                              std::to_string(c.l) + ", K = " + std::to_string(c.k);
    const std::vector<double> a = random_values(c.m * c.n * c.l, 4);
    const std::vector<double> b = random_values(c.k * c.l, 5);
    const std::size_t o = c.m + c.k - 1;
    std::vector<double> ref(o * c.n, 0.0);
    for (std::size_t d = 0; d < c.l; ++d) {
      const std::vector<double> page(a.begin() + d * c.m * c.n, a.begin() + (d + 1) * c.m * c.n);
      const std::vector<double> kd(b.begin() + d * c.k, b.begin() + (d + 1) * c.k);
      const std::vector<double> part = direct(page, c.m, c.n, kd, c.k, false);
      for (std::size_t i = 0; i < ref.size(); ++i) ref[i] += part[i];
    }
    Inputs in;
    in.add(cube(c.m, c.n, c.l, a)).add(standalone::matrix(c.k, c.l, b));
    in.add(standalone::scalar(c.cpus));
    const std::vector<double> y = run_ok("mtsumfftconv", in);
    expect_close(y, ref, 1e-12, label);
    // In place the sum is added: into zeros the same values, twice their double (each of these
    // calls forgets the wisdom: to rounding).
    Target t(o, c.n, std::vector<double>(o * c.n, 0.0));
    ASSERT_FALSE(in_place("mtsumfftconv", in, t).failed) << label;
    expect_close(t.values(), y, 1e-14, label);
    ASSERT_FALSE(in_place("mtsumfftconv", in, t).failed) << label;
    std::vector<double> twice(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) twice[i] = y[i] + y[i];
    expect_close(t.values(), twice, 1e-14, label);
  }
}

TEST(Mtsumfftconv, OnePageIsMtfftconvAndTwoEqualPagesTwiceIt) {
  const std::vector<double> a = random_values(150 * 6, 9), b = random_values(21, 10);
  Inputs one;
  one.add(cube(150, 6, 1, a)).add(standalone::matrix(21, 1, b)).add(standalone::scalar(3));
  Inputs conv;
  conv.add(standalone::matrix(150, 6, a)).add(standalone::matrix(21, 1, b));
  conv.add(standalone::scalar(3));
  expect_close(run_ok("mtsumfftconv", one), run_ok("mtfftconv", conv), 1e-14, "one page");
  const std::vector<double> y = run_ok("mtsumfftconv", one);
  std::vector<double> aa(a), bb(b), twice(y.size());
  aa.insert(aa.end(), a.begin(), a.end());
  bb.insert(bb.end(), b.begin(), b.end());
  for (std::size_t i = 0; i < y.size(); ++i) twice[i] = y[i] + y[i];
  Inputs two;
  two.add(cube(150, 6, 2, aa)).add(standalone::matrix(21, 2, bb)).add(standalone::scalar(3));
  EXPECT_TRUE(same_bits(run_ok("mtsumfftconv", two), twice));
}

TEST(FftConv, WisdomOutPassesTheFormatTestAndGivesTheSameResultsBack) {
  for (const char* name : {"mtfftconv", "mtsumfftconv"}) {
    const bool sum = std::string(name) == "mtsumfftconv";
    const Inputs in = sum ? sum_args(300, 4, 2, 30, 2) : conv_args(300, 4, 30, 2);
    const standalone::Call first = standalone::call(name, 2, in.list());
    ASSERT_FALSE(first.failed) << first.error;
    const std::string wisdom = text_of(first.out[1].get());
    EXPECT_TRUE(vemba::wisdom_format(wisdom)) << wisdom;
    EXPECT_NE(wisdom.find("fftw_wisdom"), std::string::npos);
    const std::vector<double> y = standalone::values(first.out[0].get());
    // Passed back as argument 4, and in place as argument 5 (and 5 with a mode as 6).
    std::vector<const mxArray*> back = in.list();
    const Array w = standalone::text(wisdom);
    back.push_back(w.get());
    const standalone::Call again = standalone::call(name, 2, back);
    ASSERT_FALSE(again.failed) << again.error;
    EXPECT_TRUE(same_bits(standalone::values(again.out[0].get()), y)) << name;
    EXPECT_TRUE(vemba::wisdom_format(text_of(again.out[1].get())));
    Target t(330 - 1, 4, std::vector<double>(329 * 4, 0.0));
    ASSERT_FALSE(in_place(name, in, t, {wisdom.c_str()}).failed) << name;
    EXPECT_TRUE(same_bits(t.values(), y)) << name;
    if (!sum) {
      ASSERT_FALSE(in_place(name, in, t, {wisdom.c_str(), "-="}).failed);
      EXPECT_EQ(t.values(), std::vector<double>(y.size(), 0.0));
    }
  }
  // Whatever the planner holds, even nothing, exports as text the test accepts.
  fftw_forget_wisdom();
  char* empty = fftw_export_wisdom_to_string();
  EXPECT_TRUE(vemba::wisdom_format(empty)) << empty;
  std::free(empty);
}

TEST(FftConv, TheWisdomFormatTest) {
  const struct {
    const char* text;
    bool passes;
  } cases[] = {
      {"(fftw-3.3.10 fftw_wisdom #x458a31c8 #x92381c4c #x4f974889 #xcd46f97e\n)\n", true},
      {"(fftw-3.3.8 fftw_wisdom\n  (fftw_codelet_r2cf_2 2 #x11bdd #x11bdd #x0 #x1 #x2 #x3 #x4)\n)",
       true},
      {"(fftw_wisdom junk)", true},  // the import refuses it
      {"fftw_wisdom", false},
      {" (fftw-3.3.10 fftw_wisdom)", false},
      {"(fftw-3.3.10 wisdom)", false},
      {"", false},
      {"+=", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vemba::wisdom_format(c.text), c.passes) << c.text;
}

TEST(FftConv, TransformLengthsAreTheNextOfTheFactors2357) {
  const auto smooth = [](std::int64_t n) {
    for (int p : {2, 3, 5, 7})
      while (n % p == 0) n /= p;
    return n == 1;
  };
  std::int32_t next = 1;
  for (std::int32_t o = 1; o <= 5000; ++o) {
    if (next < o)
      for (next = o; !smooth(next);) ++next;
    ASSERT_EQ(vemba::transform_length(o), next) << o;
  }
  EXPECT_EQ(vemba::transform_length(0), 1);
  EXPECT_EQ(vemba::transform_length(4199), 4200);
  // The largest such length in 32 bits is 2144153025 = 3^6 5^2 7^6 (1/3 of a percent below the
  // range's end); beyond it a length stays as it is.
  EXPECT_EQ(vemba::transform_length(2143750001), 2144153025);
  EXPECT_EQ(vemba::transform_length(2144153026), 2144153026);
  EXPECT_EQ(vemba::transform_length(2147483647), 2147483647);
}

TEST(FftConv, AnInterruptStopsEachWorkerAfterItsColumn) {
  for (const char* name : {"mtfftconv", "mtsumfftconv"}) {
    const bool sum = std::string(name) == "mtsumfftconv";
    const struct {
      double cpus;
      std::string lines;
    } cases[] = {
        {1, std::string(name) + ": bailing out!\n"},
        {3, std::string(name) + ": thread for column 1 -> 3 bailing out!\n" + name +
                ": thread for column 4 -> 6 bailing out!\n" + name +
                ": thread for column 7 -> 9 bailing out!\n"},
    };
    for (const auto& c : cases) {
      // Asked for before the call, as a user's Ctrl-C that arrives during planning: each worker
      // finishes the first column of its slice.
      const Inputs in = sum ? sum_args(60, 9, 2, 5, c.cpus) : conv_args(60, 9, 5, c.cpus);
      const std::vector<double> old = random_values(64 * 9, 12);
      Target t(64, 9, old);
      const std::vector<double> full = run_ok(name, in);
      standalone::request_interrupt();
      const standalone::Call r = in_place(name, in, t);
      EXPECT_EQ(r.error, "CTRL-C pressed!\n") << name;
      EXPECT_FALSE(standalone::interrupt_pending());
      std::string lines = r.console;
      for (std::size_t p = 0; p < c.lines.size(); p = c.lines.find('\n', p) + 1) {
        const std::string line = c.lines.substr(p, c.lines.find('\n', p) + 1 - p);
        EXPECT_NE(r.console.find(line), std::string::npos) << line << " in " << r.console;
      }
      EXPECT_EQ(r.console.size(), c.lines.size()) << r.console;
      // The columns done hold the result (added, for a sum), the others their old values.
      const std::vector<double> y = t.values();
      for (std::size_t i = 0; i < 9; ++i) {
        const bool done = c.cpus == 1 ? i == 0 : i % 3 == 0;
        for (std::size_t m = 0; m < 64; ++m) {
          const std::size_t e = i * 64 + m;
          if (!done)
            ASSERT_EQ(y[e], old[e]) << name << " column " << i << " row " << m;
          else
            ASSERT_NEAR(y[e], sum ? full[e] + old[e] : full[e], 1e-14) << name << " column " << i;
        }
      }
      // The next call runs to its end.
      expect_close(run_ok(name, in), full, 1e-14, name);
    }
  }
}

TEST(FftConv, AWorkerWithoutWorkArraysOrAThreadThatCannotStartFailsTheCallAfterTheJoins) {
  static std::atomic<int> allocations;
  static std::atomic<int> fail_at;
  const auto counting = [](std::size_t n) -> void* {
    return ++allocations == fail_at ? nullptr : fftw_malloc(n);
  };
  ASSERT_NE(fftw_init_threads(), 0);
  fftw_plan_with_nthreads(2);
  // Six arrays of the calling thread, then the kernel table (mtfftconv's one spectrum, or the
  // page spectra), then six per worker.
  for (int at : {1, 6, 7, 8, 14, 20}) {
    for (const char* name : {"mtfftconv", "mtsumfftconv"}) {
      const Inputs in =
          std::string(name) == "mtfftconv" ? conv_args(80, 12, 9, 3) : sum_args(80, 12, 2, 9, 3);
      allocations = 0;
      fail_at = at;
      vemba::fft_alloc = counting;
      const standalone::Call r = standalone::call(name, 1, in.list());
      vemba::fft_alloc = fftw_malloc;
      EXPECT_EQ(r.error, "Failed to allocate memory for the work arrays!") << name << " " << at;
      EXPECT_EQ(fftw_planner_nthreads(), 2);
    }
  }
  static std::atomic<int> starts;
  starts = 0;
  vemba::thread_create = [](pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* p) {
    return ++starts == 2 ? EAGAIN : pthread_create(t, a, f, p);
  };
  const standalone::Call r = standalone::call("mtfftconv", 1, conv_args(80, 12, 9, 4).list());
  vemba::thread_create = pthread_create;
  EXPECT_EQ(r.error, "Error when creating a new thread!\n");
  EXPECT_EQ(fftw_planner_nthreads(), 2);
  fftw_plan_with_nthreads(1);
  EXPECT_FALSE(run_ok("mtfftconv", conv_args(80, 12, 9, 4)).empty());
}

}  // namespace
