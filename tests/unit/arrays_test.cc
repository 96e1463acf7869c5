// The array plug-ins called by name through the standalone host: the entry's texts in test order
// for every variant, single elements against the single-element plug-ins, superposition, the
// delay and weight laws as they reach the columns, the annular array's rings, and twins.
#include "arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "annular.h"
#include "atten.h"
#include "calls.h"
#include "pistons.h"
#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;
using testing_calls::Inputs;
using testing_calls::interrupted_call;
using testing_calls::row;
using testing_calls::run_ok;
using testing_calls::same_bits;

// Declared ahead of its definition because the array tests below already build annular calls. The
// default arguments stand in this declaration alone; C++ does not allow the definition to repeat
// them.
Inputs annular(const std::vector<double>& point, const std::vector<double>& radii,
               const std::string& focus = "off", std::vector<double> focal = {20},
               const std::string& apod = "off", std::vector<double> weights = {1}, double p = 0,
               std::vector<double> sampling = {0.05, 0.05, 0.01, 3000}, double cpus = 0);

// An array call: points (column by column), geometry, element centres (N x 3, column by column),
// sampling, then focusing, steering and apodization as given; the CPUs when threaded.
struct ArrayCallArgs {
  // The defaults describe one point at (0, 0, 30) and one element at the origin, with focusing,
  // steering and apodization off. The geometry has no default because its length depends on the
  // shape: two numbers for the rectangle, one for the circle, three for the cylinders.
  std::vector<double> points = {0, 0, 30};
  std::vector<double> geometry;
  std::vector<double> centres = {0, 0, 0};
  std::vector<double> sampling = {0.1, 0.1, 0.01, 4000};
  std::vector<double> delay = {0};
  std::vector<double> material = {1, 1500, 0};
  std::string focus = "off";
  std::vector<double> focal = {30};
  std::string steer = "off";
  std::vector<double> angles = {0, 0};
  std::string apod = "off";
  std::vector<double> weights = {1};
  double p = 0;
  double cpus = 0;  // 0: no CPU argument

  // The order of the add calls is the plug-in's argument order, so zero-based index k here is
  // "Argument k + 1" in the messages: the material, index 5, is argument 6. Tests that replace an
  // argument with set(k, ...) depend on that order. An empty points or centres vector becomes a 0
  // x 3 matrix, which is how a call without points or elements is made.
  Inputs inputs() const {
    Inputs in;
    in.add(standalone::matrix(points.size() / 3, 3, points));
    in.add(row(geometry));
    in.add(standalone::matrix(centres.size() / 3, 3, centres));
    in.add(row(sampling));
    in.add(standalone::matrix(delay.size(), 1, delay));
    in.add(row(material));
    in.add(standalone::text(focus));
    in.add(row(focal));
    in.add(standalone::text(steer));
    in.add(row(angles));
    in.add(standalone::text(apod));
    in.add(row(weights));
    in.add(standalone::scalar(p));
    // The CPU count is argument 14 of the threaded forms. In the serial forms that place belongs
    // to the error level, so a count left in a serial call is rejected as a level that is not a
    // string.
    if (cpus > 0) in.add(standalone::scalar(cpus));
    return in;
  }
};

// One plug-in with a valid geometry and the texts it raises. The texts are kept per variant
// because they differ in wording and blanks. An empty chord marks a shape without the test of the
// width against the diameter.
struct Variant {
  std::string name;
  std::vector<double> geometry;
  bool threaded;
  std::string in_msg, out_msg, arg2, arg3, arg8, steer, arg10, apod, chord;
};

// The two texts differ by one blank after the 3. Messages are compared by exact equality, so the
// blanks in these strings and in the table below are part of what is tested and must not be
// tidied.
const char* const TWO_BLANKS = "Argument 3  must a (number of array elements) x 3 matrix!";
const char* const ONE_BLANK = "Argument 3 must a (number of array elements) x 3 matrix!";
// The threaded cylinders are expected to raise the same text, with the serial name in it.
const char* const CHORD_F =
    "Error in vemba_arr_cylind_f: the y-size, b, must be less than the diameter 2R!";
const char* const CHORD_D =
    "Error in vemba_arr_cylind_d: the y-width, b, must be less than the diameter 2R!";

// Each threaded name is the serial name plus "_p"; the bitwise comparison of the two forms cuts
// those two characters off to find its partner. Near-identical texts are not interchangeable:
// vemba_arr_cylind_d has two blanks in its steering message and one after "Argument 10", while
// vemba_arr_cylind_d_p has it the other way round.
const Variant VARIANTS[] = {
    {"vemba_arr_rect",
     {0.4, 5},
     false,
     "vemba_arr_rect requires 13 or 14 input arguments!",
     "Too many output arguments for vemba_arr_rect!",
     "Argument 2 must be a vector of length 2!",
     TWO_BLANKS,
     "Argument 8  must be a scalar!",
     "Unknown beamsteering method!",
     "Argument 10 must be a vector of length 2!",
     "Unknown apodization!",
     ""},
    {"vemba_arr_rect_p",
     {0.4, 5},
     true,
     "vemba_arr_rect_p requires 14 or 15 input arguments!",
     "Too many output arguments for vemba_arr_rect_p!",
     "Argument 2 must be a vector of length 2!",
     TWO_BLANKS,
     "Argument 8  must be a scalar!",
     "Unknown beamsteering method!",
     "Argument 10 must be a vector of length 2!",
     "Unknown apodization!",
     ""},
    {"vemba_arr_circ",
     {1},
     false,
     "vemba_arr_circ requires 13 or 14 input arguments!",
     "Too many output arguments for vemba_arr_circ !",
     "Argument 2 must be a scalar!",
     ONE_BLANK,
     "Argument 8 to must be a scalar!",
     "Unknown beamsteering method!",
     "Argument 10 must be a vector of length 2!",
     "Unknown apodization method!",
     ""},
    {"vemba_arr_circ_p",
     {1},
     true,
     "vemba_arr_circ_p requires 14 or 15 input arguments!",
     "Too many output arguments for vemba_arr_circ_p !",
     "Argument 2 must be a scalar!",
     ONE_BLANK,
     "Argument 8 to must be a scalar!",
     "Unknown beamsteering method!",
     "Argument 10 must be a vector of length 2!",
     "Unknown apodization method!",
     ""},
    {"vemba_arr_cylind_f",
     {5, 4, 20},
     false,
     "vemba_arr_cylind_f requires 13 or 14 input arguments!",
     "Too many output arguments for vemba_arr_cylind_f!",
     "Argument 2 must be a vector of length 3!",
     TWO_BLANKS,
     "Argument 8 must be a scalar!",
     "Unknown beamsteering method!",
     "Argument 10  must be a vector of length 2!",
     "Unknown apodization method!",
     CHORD_F},
    {"vemba_arr_cylind_d",
     {5, 4, 20},
     false,
     "vemba_arr_cylind_d requires 13 or 14 input arguments!",
     "Too many output arguments for vemba_arr_cylind_d!",
     "Argument 2 must be a vector of length 3!",
     TWO_BLANKS,
     "Argument 8 must be a scalar!",
     "Unknown beamsteering  method!",
     "Argument 10 must be a vector of length 2!",
     "Unknown apodization method!",
     CHORD_D},
    {"vemba_arr_cylind_f_p",
     {5, 4, 20},
     true,
     "vemba_arr_cylind_f_p requires 14 or 15 input arguments!",
     "Too many output arguments for vemba_arr_cylind_f_p!",
     "Argument 2 must be a vector of length 3!",
     TWO_BLANKS,
     "Argument 8 must be a scalar!",
     "Unknown beamsteering method!",
     "Argument 10  must be a vector of length 2!",
     "Unknown apodization method!",
     CHORD_F},
    {"vemba_arr_cylind_d_p",
     {5, 4, 20},
     true,
     "vemba_arr_cylind_d_p requires 14 or 15 input arguments!",
     "Too many output arguments for vemba_arr_cylind_d_p!",
     "Argument 2 must be a vector of length 3!",
     TWO_BLANKS,
     "Argument 8 must be a scalar!",
     "Unknown beamsteering method!",
     "Argument 10  must be a vector of length 2!",
     "Unknown apodization method!",
     CHORD_D},
};

// Two elements 2 mm apart on x, three points.
ArrayCallArgs good(const Variant& v) {
  // The base call that the bad cases alter in one or two places, so it has to be valid itself.
  // Read by rows, the points are (0, 0, 30), (2, 0, 25) and (-3, 1, 35), and the centres (-1, 0,
  // 0) and (1, 0, 0). Having three points and two elements lets a vector of the wrong length be
  // told from either count.
  ArrayCallArgs a;
  a.points = {0, 2, -3, 0, 0, 1, 30, 25, 35};
  a.geometry = v.geometry;
  a.centres = {-1, 1, 0, 0, 0, 0};
  a.sampling = {0.2, 0.2, 0.02, 2500};
  a.weights = {1, 1};
  a.cpus = v.threaded ? 2 : 0;
  return a;
}

// Each case breaks a valid call and expects one exact message. Where a call has two faults, the
// message shows which test runs first: too few inputs together with three outputs must report the
// inputs.
TEST(Arrays, BadCallsRaiseTheirMessageInTestOrder) {
  for (const Variant& v : VARIANTS) {
    // good() yields 13 inputs for a serial variant and 14 for a threaded one, so the optional
    // level is the next argument: 14 or 15.
    const int level_pos = v.threaded ? 15 : 14;
    const std::string level_arg = "Argument " + std::to_string(level_pos) + " must be a string";
    struct Bad {
      // nlhs is the number of outputs asked for, and console is the text printed besides the
      // error, empty in all but the "ud" delay case. The inputs are built by a function, so each
      // case makes its own when its turn comes.
      int nlhs;
      std::function<Inputs()> make;
      std::string message, console = "";
    };
    // Alters the argument struct before the inputs are made, which suits changes that touch
    // several fields. The change is captured by value because the returned function outlives this
    // call; v is an entry of the static table and can be held by reference.
    const auto with = [&v](std::function<void(ArrayCallArgs&)> change) {
      return [&v, change] {
        ArrayCallArgs a = good(v);
        change(a);
        return a.inputs();
      };
    };
    // Replaces one finished input, by zero-based index, which allows a wrong class or shape that
    // the argument struct cannot express.
    const auto set = [&v](std::size_t k, std::function<Array()> arg) {
      return [&v, k, arg] { return good(v).inputs().set(k, arg()); };
    };
    const std::string ud_delays =
        "delays must have the same length as the number of array elements.!";
    std::vector<Bad> cases = {
        {1, [&v] { return good(v).inputs().drop(); }, v.in_msg},
        {3, [&v] { return good(v).inputs().drop(); }, v.in_msg},
        {3, [&v] { return good(v).inputs(); }, v.out_msg},
        {1, set(0, [] { return standalone::matrix(2, 2); }),
         "Argument 1 must be a (number of observation points) x 3 matrix!"},
        {1,
         set(1,
             [] {
               // Four entries fit no variant, as the valid geometries have one, two or three.
               return row({1, 2, 3, 4});
             }),
         v.arg2},
        {1,
         set(1,
             [] {
               // A 1 x 1 value also has the wrong length for the rectangle and the cylinders, yet
               // the class message is expected for them too, so the class has to be tested before
               // the length.
               return standalone::of_class(Class::Single, {1, 1});
             }),
         "Argument 2 must be a double matrix!"},
        {1, set(2, [] { return standalone::matrix(2, 2); }), v.arg3},
        {1,
         set(3,
             [] {
               return row({1, 1, 1});
             }),
         "Argument 4 must be a vector of length 4!"},
        {1,
         set(3,
             [] {
               // A dx of 0 cannot step across an element; the argument has the right length, so it
               // is the value that is refused.
               return row({0, 0.2, 0.02, 100});
             }),
         "Argument 4 must hold positive finite cell sizes dx and dy!"},
        // An infinite centre would hold a cell loop forever.
        {1, with([](ArrayCallArgs& a) { a.centres = {-1, INFINITY, 0, 0, 0, 0}; }),
         "Argument 4 holds cell sizes dx and dy too small for the elements!"},
        {1,
         set(4,
             [] {
               // Two delays match neither the scalar form nor the three points of the base call.
               return row({0, 0});
             }),
         "Argument 5 must be a scalar or a vector with a length equal to the number of "
         "observation points!"},
        {1,
         set(5,
             [] {
               return row({1, 1500});
             }),
         "Argument 6 must be a vector of length 3!"},
        {1, set(6, [] { return standalone::scalar(2); }), "Argument 7 must be a string"},
        {1, with([](ArrayCallArgs& a) {
           // Three delays for two elements. This case also prints a line on the console before the
           // error is raised, so both texts are checked.
           a.focus = "ud";
           a.focal = {1, 2, 3};
         }),
         ud_delays, "The time delay vector (argument 8) for user defined ('ud') focusing\n"},
        {1, with([](ArrayCallArgs& a) {
           a.focal = {1, 2};
         }),
         v.arg8},
        // The focal distance is tested before the method's name.
        {1, with([](ArrayCallArgs& a) {
           a.focus = "X";
           a.focal = {1, 2};
         }),
         v.arg8},
        {1, with([](ArrayCallArgs& a) { a.focus = "X"; }), "Unknown focusing method!"},
        {1, with([](ArrayCallArgs& a) { a.focus = std::string(56, 'x'); }),
         "Unknown focusing method!"},
        {1, set(8, [] { return standalone::scalar(2); }), "Argument 9 must be a string"},
        {1, with([](ArrayCallArgs& a) { a.steer = "x+y"; }), v.steer},
        {1, with([](ArrayCallArgs& a) {
           a.angles = {1, 2, 3};
         }),
         v.arg10},
        {1, set(10, [] { return standalone::scalar(2); }), "Argument 11 must be a string"},
        {1, with([](ArrayCallArgs& a) {
           // With "ud" the weights are taken element by element, so one weight for two elements is
           // refused.
           a.apod = "ud";
           a.weights = {1};
         }),
         "The length of argument 12 (apodization vector) must be the same as the number of "
         "array elements!"},
        {1, with([](ArrayCallArgs& a) { a.apod = "Triangle"; }), v.apod},
        {1,
         set(12,
             [] {
               return row({1, 2});
             }),
         "Argument 13 must be a scalar"},
        // One input too many for the serial form; the level of the threaded one.
        {1,
         [&v] {
           // For a serial variant the two extra scalars make 15 inputs, one above its limit, so
           // the count is reported. For a threaded one the single extra scalar is input 15, a
           // permitted count, and lands on the level, which must be a string.
           Inputs in = good(v).inputs().add(standalone::scalar(1));
           if (!v.threaded) in.add(standalone::scalar(1));
           return in;
         },
         v.threaded ? level_arg : v.in_msg},
        {1,
         [&v] {
           // The text falls on the level's place in both forms, as 14th input after the 13 serial
           // ones or as 15th after the 14 threaded ones, because good() has already supplied the
           // CPU count where one is needed. The capital S is enough to make the level unknown.
           Inputs in = good(v).inputs();
           if (!v.threaded)
             in.add(standalone::text("Stop"));
           else
             in.add(standalone::text("Stop"));
           return in;
         },
         v.threaded ? "Unknown error level!" : "Unknown error level!"},
    };
    // Index 13 holds the CPU count in the threaded forms, where 0.5 is below the minimum of 1. In
    // a serial form a scalar in the same place is read as the level instead.
    if (v.threaded) {
      cases.push_back({1, set(13, [] { return row({2, 2}); }), "Argument 14 must be a scalar!"});
      cases.push_back({1, set(13, [] { return standalone::scalar(0.5); }),
                       "Argument 14 must be larger or equal to 1 (min number of CPUs)!"});
    } else {
      cases.push_back({1, [&v] { return good(v).inputs().add(standalone::scalar(1)); }, level_arg});
    }
    // With R = 20 the diameter is 40, so a width of 40.5 is just too large while the geometry
    // still has its three entries.
    if (!v.chord.empty()) {
      // After every argument test, before any output; not without a point or an element.
      cases.push_back({1, with([](ArrayCallArgs& a) { a.geometry = {5, 40.5, 20}; }), v.chord});
    }
    for (const Bad& b : cases) {
      const Inputs in = b.make();
      const standalone::Call r = standalone::call(v.name, b.nlhs, in.list());
      EXPECT_TRUE(r.failed) << v.name << ": " << b.message;
      EXPECT_EQ(r.error, b.message) << v.name;
      EXPECT_EQ(r.console, b.console) << v.name;
      // A failed call must hand back no output, not even a partly filled one.
      for (const Array& a : r.out) EXPECT_EQ(a, nullptr);
    }
    // The same oversized width has to pass when there is nothing to compute, so the width test
    // must sit behind the tests for points and elements. The two functions empty the points, or
    // the centres along with their weights.
    if (!v.chord.empty()) {
      for (const auto& none :
           {std::function<void(ArrayCallArgs&)>([](ArrayCallArgs& a) { a.points = {}; }),
            std::function<void(ArrayCallArgs&)>([](ArrayCallArgs& a) {
              a.centres = {};
              a.weights = {};
            })}) {
        ArrayCallArgs a = good(v);
        a.geometry = {5, 40.5, 20};
        none(a);
        EXPECT_FALSE(standalone::call(v.name, 1, a.inputs().list()).failed) << v.name;
      }
    }
  }
}

// The SIR of one point from an array call.
std::vector<double> sir(const std::string& name, const ArrayCallArgs& a) {
  // With several points the vector holds their columns one after the other, nt samples each.
  return run_ok(name, a.inputs());
}

double max_abs(const std::vector<double>& v) {
  double m = 0;
  // std::max(m, x) returns m when the comparison is false, so a NaN sample is passed over here. An
  // empty vector gives 0.
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The tolerance is relative to the larger peak of the two vectors, not to each sample, because
// samples near zero would otherwise allow almost no rounding. With rel = 1e-9 and a peak of 500,
// samples may differ by 5e-7. The scale must be positive, so two all-zero vectors fail. A failed
// ASSERT leaves this helper, not the calling test.
void expect_close(const std::vector<double>& a, const std::vector<double>& b, double rel,
                  const std::string& label) {
  ASSERT_EQ(a.size(), b.size()) << label;
  const double scale = std::max(max_abs(a), max_abs(b));
  EXPECT_GT(scale, 0) << label;
  for (std::size_t k = 0; k < a.size(); ++k)
    ASSERT_NEAR(a[k], b[k], rel * scale) << label << ", sample " << k;
}

// The array call uses the default centre at the origin with all laws off, so its one element gets
// no extra delay and should reproduce the single-element plug-in. Both calls share the point and
// sampling; a change to one alone would compare different grids.
TEST(Arrays, OneElementAtTheOriginIsTheSingleElement) {
  const std::vector<double> point = {3, 1, 25};
  const std::vector<double> sampling = {0.1, 0.1, 0.01, 4000};
  const auto single = [&](const std::string& name, std::vector<double> geometry) {
    Inputs in(point, geometry, sampling, {0}, {1, 1500, 0});
    return run_ok(name, in);
  };
  const auto arr = [&](const std::string& name, std::vector<double> geometry) {
    ArrayCallArgs a;
    a.points = point;
    a.geometry = geometry;
    a.sampling = sampling;
    return sir(name, a);
  };
  // The flat elements sum the squared distance in another order: equal to rounding.
  expect_close(arr("vemba_arr_rect", {4, 3}), single("vembarect", {4, 3}), 1e-9, "rect");
  expect_close(arr("vemba_arr_circ", {2}), single("vembacirc", {2}), 1e-9, "circ");
  // The cylinders are the same cells in the same order.
  EXPECT_TRUE(
      same_bits(arr("vemba_arr_cylind_f", {4, 6, 10}), single("vembacylind_f", {4, 6, 10})));
  EXPECT_TRUE(
      same_bits(arr("vemba_arr_cylind_d", {4, 6, 10}), single("vembacylind_d", {4, 6, 10})));
}

TEST(Arrays, ElementsAddUpWithTheirDelaysAndWeights) {
  for (const Variant& v : VARIANTS) {
    // The threaded forms are left out because another test ties them to the serial ones bit for
    // bit.
    if (v.threaded) continue;
    ArrayCallArgs two = good(v);
    two.points = {1, 0.5, 28};
    // User weights are applied unchanged, so the expected factors can be written down directly
    // instead of being derived from a weight law.
    two.apod = "ud";
    // Makes element i the whole array by picking row i of the 2 x 3 column-major centres: for i =
    // 1, entries 1, 3 and 5, the centre (1, 0, 0). The weights shrink to one entry too, as "ud"
    // demands one for each element. Focusing and steering stay off, since their laws depend on the
    // extent of the whole array.
    const auto one = [&](std::size_t i, double weight) {
      ArrayCallArgs a = two;
      a.centres = {two.centres[i], two.centres[2 + i], two.centres[4 + i]};
      a.weights = {weight};
      return sir(v.name, a);
    };
    // Superposition: the sum of each element alone, exactly.
    two.weights = {1, 1};
    const std::vector<double> both = sir(v.name, two), h0 = one(0, 1), h1 = one(1, 1);
    std::vector<double> sum(h0.size());
    // Equal bits require that an element's cells are summed on their own before the element joins
    // the total: (a + b) + (c + d) and ((a + b) + c) + d can round differently.
    for (std::size_t k = 0; k < sum.size(); ++k) sum[k] = h0[k] + h1[k];
    EXPECT_TRUE(same_bits(both, sum)) << v.name;
    // A weight scales the element's contribution; zero weights give zero columns.
    two.weights = {2, 0};
    std::vector<double> twice = h0;
    // Doubling is exact in binary. Adding 0.0 stands for the second element's zero contribution
    // and turns a negative zero into a positive one, a difference that a comparison of bits would
    // see.
    for (double& x : twice) x = 2 * x + 0.0;
    EXPECT_TRUE(same_bits(sir(v.name, two), twice)) << v.name;
    two.weights = {0, 0};
    EXPECT_EQ(max_abs(sir(v.name, two)), 0) << v.name;
    // A "ud" delay of 40 samples moves the element's contribution 40 samples later.
    ArrayCallArgs late = two;
    // Only the first element is kept, from entries 0, 2 and 4, because a weight and a "ud" delay
    // are needed for each element. The sampling is inherited, so the delay of 40 times dt is 40 *
    // 0.02 = 0.8.
    late.centres = {two.centres[0], two.centres[2], two.centres[4]};
    late.weights = {1};
    late.focus = "ud";
    late.focal = {40 * late.sampling[2]};
    const std::vector<double> moved = sir(v.name, late), h = one(0, 1);
    double peak_h = 0, peak_m = 0;
    std::size_t at_h = 0, at_m = 0;
    // Compares the place of the peak, not the samples. The strict test keeps the first of equal
    // peaks in both columns, so ties are settled alike. The comma joins value and index into one
    // statement, which puts both under the if.
    for (std::size_t k = 0; k < h.size(); ++k) {
      if (std::fabs(h[k]) > peak_h) peak_h = std::fabs(h[k]), at_h = k;
      if (std::fabs(moved[k]) > peak_m) peak_m = std::fabs(moved[k]), at_m = k;
    }
    EXPECT_EQ(at_m, at_h + 40) << v.name;
  }
}

// With focusing, steering and apodization off, a centre acts only through the element's cells.
// That lets the test change the y of the cylinders or the z of the circle and expect the same
// bits; a law switched on could bring the coordinate back through its delay or weight.
TEST(Arrays, CoordinatesAnElementShapeIgnoresChangeNothing) {
  ArrayCallArgs a;
  a.points = {1, 2, 20};
  a.centres = {-2, 2, 0, 0, 0, 0};
  a.weights = {1, 1};
  ArrayCallArgs b = a;
  b.centres = {-2, 2, 7, -3, 0, 0};  // other y
  for (const char* name : {"vemba_arr_cylind_f", "vemba_arr_cylind_d"}) {
    a.geometry = b.geometry = {5, 4, 20};
    EXPECT_TRUE(same_bits(sir(name, a), sir(name, b))) << name;
  }
  b.centres = {-2, 2, 0, 0, 4, -9};  // other z
  a.geometry = b.geometry = {1.5};
  EXPECT_TRUE(same_bits(sir("vemba_arr_circ", a), sir("vemba_arr_circ", b)));
  // No elements at all: zero columns.
  a.centres = {};
  a.weights = {};
  for (const char* name : {"vemba_arr_rect", "vemba_arr_circ", "vemba_arr_cylind_f"}) {
    // The geometry must still be valid for its shape, since the arguments are tested even when
    // there is no element. The one default point remains, so a full column of 4000 zeros is
    // expected, not an empty result.
    a.geometry = std::string(name) == "vemba_arr_rect"   ? std::vector<double>{1, 1}
                 : std::string(name) == "vemba_arr_circ" ? std::vector<double>{1.5}
                                                         : std::vector<double>{5, 4, 20};
    EXPECT_EQ(sir(name, a), std::vector<double>(4000, 0.0)) << name;
  }
}

TEST(Arrays, NoPointsMakeNothingPerPoint) {
  // An nt x 0 result whatever nt is: no scratch column of 2^31 - 1 samples is made for it, and
  // with attenuation no spectrum of that many bins.
  for (double alpha : {0.0, 0.5}) {
    for (const char* name : {"vemba_arr_rect", "vemba_arr_rect_p"}) {
      ArrayCallArgs a;
      a.points = {};
      a.geometry = {1, 1};
      // This is the largest 32-bit signed count. A single column of that many doubles would take
      // about 16 GiB, so an allocation made before looking at the number of points would show
      // here.
      a.sampling = {0.1, 0.1, 0.01, 2147483647.0};
      a.material = {1, 1500, alpha};
      a.cpus = std::string(name).back() == 'p' ? 4 : 0;
      // Called directly instead of through sir(), because the check is on the number of columns of
      // the output.
      const standalone::Call c = standalone::call(name, 1, a.inputs().list());
      ASSERT_FALSE(c.failed) << c.error;
      EXPECT_EQ(mxGetN(c.out[0].get()), 0u);
    }
    // The annular call has no steering arguments and takes its radii in place of geometry and
    // centres, so its material is index 4, not 5.
    Inputs in = annular({}, {1, 2, 3}, "off", {20}, "off", {1}, 0, {0.1, 0.1, 0.01, 2147483647.0});
    in.set(4, row({1, 1500, alpha}));
    const standalone::Call c = standalone::call("vemba_arr_annu", 1, in.list());
    ASSERT_FALSE(c.failed) << c.error;
    EXPECT_EQ(mxGetN(c.out[0].get()), 0u);
  }
}

TEST(Arrays, AFocusedLinearArrayPeaksAtItsFocus) {
  ArrayCallArgs a;
  a.geometry = {0.3, 4};
  for (int i = 0; i < 16; ++i) a.centres.push_back((i - 7.5) * 0.4);
  a.centres.resize(48, 0.0);
  a.focus = "x";
  a.focal = {30};
  a.sampling = {0.05, 0.1, 0.01, 4000};
  std::vector<double> peaks;
  // Each point is a call of its own at the focal depth of 30, so every peak belongs to one lateral
  // position.
  for (double x : {-2.0, -1.0, 0.0, 1.0, 2.0}) {
    a.points = {x, 0, 30};
    peaks.push_back(max_abs(sir("vemba_arr_rect", a)));
  }
  // Index 2 is x = 0. It is left out of the list because the comparison is strict and it could not
  // exceed itself.
  for (std::size_t k : {0, 1, 3, 4}) EXPECT_GT(peaks[2], peaks[k]) << "x index " << k;
}

TEST(Arrays, ThreadedFormsEqualTheSerialOnesBitForBit) {
  for (vemba::CellModel model : {vemba::CellModel::Point, vemba::CellModel::Footprint}) {
    // The scope needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before any call is made.
    const testing_calls::CellModelScope scope(model);
    for (const Variant& v : VARIANTS) {
      if (!v.threaded) continue;
      const std::string serial = v.name.substr(0, v.name.size() - 2);
      for (double alpha : {0.0, 0.5}) {
        ArrayCallArgs a = good(v);
        a.points.clear();
        const int no = 7;
        // Fills the points column by column for the matrix layout: x = i, y = i - 3 and z = 20 +
        // i, so they run from (0, -3, 20) to (6, 3, 26) and no two columns of the result are the
        // same by construction.
        for (int c = 0; c < 3; ++c)
          for (int i = 0; i < no; ++i) a.points.push_back(c == 2 ? 20 + i : i - 3.0 * c);
        a.material = {1, 1500, alpha};
        // Attenuation costs more per cell, so the cells grow from 0.2 x 0.2 to 1 x 1, about 25
        // times fewer for each element.
        if (alpha != 0) a.sampling = {1, 1, 0.02, 2500};
        a.focus = "xy";
        a.steer = "x";
        a.angles = {10, 0};
        a.apod = "gauss";
        a.p = 1.5;
        // good() set two CPUs for the threaded variant. They must go before the serial call, which
        // would read them as the error level.
        a.cpus = 0;
        const std::vector<double> h = sir(serial, a);
        // One CPU is the undivided case, 7 points do not divide evenly by 2 or 3, and 20 is more
        // than there are points. The bits must not depend on any of this.
        for (double cpus : {1.0, 2.0, 3.0, 20.0}) {
          a.cpus = cpus;
          EXPECT_TRUE(same_bits(h, sir(v.name, a)))
              << v.name << ", " << cpus << " cpus, alpha " << alpha << ", "
              << vemba::cell_model_name(model);
        }
      }
    }
  }
}

// The columns of a valid array call (serial plug-in name and its inputs) made by its driver with
// one attenuated pulse per cell, point by point: the cell-by-cell reference.
std::vector<double> pulses(const std::string& serial, const Inputs& in) {
  using namespace vemba;
  const std::vector<const mxArray*> list = in.list();
  std::vector<double> out;
  // Generic in the kernel because the annular and the element arrays have different kernel types
  // with the same call form. Point i is read from the column-major points at i, no + i and 2 no +
  // i, and its result goes to the nt samples starting at i * nt. The buffer is set to zero first,
  // and both results have the layout of a plug-in's output.
  const auto run = [&out](auto& kernel, const SirArgs& args) {
    const std::size_t nt = static_cast<std::size_t>(args.nt),
                      no = static_cast<std::size_t>(args.no);
    out.assign(nt * no, 0.0);
    for (std::size_t i = 0; i < no; ++i)
      kernel(args.points[i], args.points[no + i], args.points[2 * no + i],
             args.delay[static_cast<std::int32_t>(i)], out.data() + i * nt, ERR_STOP);
  };
  // The annular array has its own reader and kernel, so it is handled before the element shapes.
  // What sets this path apart from the comparison call is AttPath::Pulses.
  if (serial == "vemba_arr_annu") {
    const AnnularCall a = read_annular(list.data());
    AnnularKernel k(a, best_isa(), AttPath::Pulses);
    run(k, a.args);
    return out;
  }
  // Any name not listed ends up as the last cylinder, so callers must pass one of the serial names
  // exactly; a "_p" name would choose the wrong shape without an error.
  const ElementShape shape = serial == "vemba_arr_rect"       ? ElementShape::Rect
                             : serial == "vemba_arr_circ"     ? ElementShape::Circ
                             : serial == "vemba_arr_cylind_f" ? ElementShape::CylindF
                                                              : ElementShape::CylindD;
  const ArrayTexts texts{"", "", "", "", "", "", "", "", ""};
  const ArrayCall a = read_array(list.data(), shape, texts);
  ArrayKernel k(a, best_isa(), AttPath::Pulses);
  run(k, a.args);
  return out;
}

// Every column of got within 1e-10 of the largest sample of the same column of want.
void expect_columns(const std::vector<double>& got, const std::vector<double>& want, std::size_t nt,
                    const std::string& label) {
  ASSERT_EQ(got.size(), want.size()) << label;
  // The bound is taken column by column so that a weak column, from a far point or a strong
  // attenuation, is not excused by the high peak of a near one. nt must divide the size of want.
  for (std::size_t c = 0; c * nt < want.size(); ++c) {
    double peak = 0, error = 0;
    for (std::size_t k = c * nt; k < (c + 1) * nt; ++k) {
      peak = std::max(peak, std::fabs(want[k]));
      error = std::max(error, std::fabs(got[k] - want[k]));
    }
    // Without this an all-zero pair of columns would pass, as an error of 0 is within 1e-10 of a
    // peak of 0.
    EXPECT_GT(peak, 0) << label << ", column " << c;
    EXPECT_LE(error, 1e-10 * peak) << label << ", column " << c;
  }
}

TEST(Arrays, AttenuatedColumnsEqualTheCellByCellPulses) {
  // Two elements 3 mm apart, a point near, one far and one off axis; focused and steered with
  // weights, or with weights of both signs that nearly cancel on the plane between the elements;
  // alpha small and large; an odd and an even sample count. The twin gives the serial bits.
  const struct {
    const char* serial;
    std::vector<double> geometry;
  } arrays[] = {{"vemba_arr_rect", {2, 5}},
                {"vemba_arr_circ", {1}},
                {"vemba_arr_cylind_f", {2, 4, 20}},
                {"vemba_arr_cylind_d", {2, 4, 20}}};
  for (const auto& v : arrays) {
    for (bool cancelling : {false, true}) {
      for (const auto& [alpha, nt] : {std::pair{0.05, 1201.0}, std::pair{5.0, 1600.0}}) {
        ArrayCallArgs a;
        a.geometry = v.geometry;
        a.centres = {-1.5, 1.5, 0, 0, 0, 0};
        a.sampling = {0.5, 0.5, 0.02, nt};
        a.material = {1, 1500, alpha};
        // The points (0, 0.5, 3), (0, -0.2, 25) and (0, 0.3, 12) are equally far from the elements
        // at x = -1.5 and x = 1.5. Weights 1 and -0.9999 leave about 1e-4 of one element's column,
        // so the bound of 1e-10 of the peak is about 1e-14 of what each element adds: rounding
        // errors that do not cancel become visible.
        if (cancelling) {
          a.points = {0, 0, 0, 0.5, -0.2, 0.3, 3, 25, 12};
          a.apod = "ud";
          a.weights = {1, -0.9999};
        } else {
          // By rows these are the near point (0.5, 0.2, 2), the far one (0.3, 0.1, 25) and the one
          // off axis (9, -3, 12).
          a.points = {0.5, 0.3, 9, 0.2, 0.1, -3, 2, 25, 12};
          a.focus = "xy";
          a.focal = {20};
          a.steer = "x";
          a.angles = {10, 0};
          a.apod = "gauss";
          a.weights = {1, 1};
          a.p = 1.5;
        }
        const std::string label = std::string(v.serial) + (cancelling ? ", cancelling" : "") +
                                  ", alpha " + std::to_string(alpha);
        const std::vector<double> h = run_ok(v.serial, a.inputs());
        expect_columns(h, pulses(v.serial, a.inputs()), static_cast<std::size_t>(nt), label);
        // Set only after the serial call and its reference are done, because it adds a 14th input
        // that only the twin reads as a CPU count.
        a.cpus = 3;
        EXPECT_TRUE(same_bits(run_ok(std::string(v.serial) + "_p", a.inputs()), h)) << label;
      }
    }
  }
}

TEST(Arrays, AnInterruptEndsACallOfEnormousElements) {
  // 1 um cells on 10 x 10 mm elements: 10^8 cells an element, far more than the call can do;
  // without attenuation and with it.
  for (const char* name : {"vemba_arr_rect", "vemba_arr_rect_p", "vemba_arr_cylind_f_p",
                           "vemba_arr_circ", "vemba_arr_cylind_d_p"}) {
    ArrayCallArgs a;
    a.points = {0, 1, 2, 3, 0, 0, 0, 0, 40, 40, 40, 40};
    a.geometry = std::string(name).find("cylind") != std::string::npos
                     ? std::vector<double>{10, 10, 20}
                     : std::vector<double>{10, 10};
    a.centres = {-5, 5, 0, 0, 0, 0};
    a.weights = {1, 1};
    a.sampling = {0.001, 0.001, 0.01, 8000};
    a.cpus = std::string(name).back() == 'p' ? 4 : 0;
    // The circle takes one number, its radius, so this replaces the three- or two-number geometry
    // chosen above.
    if (std::string(name).find("circ") != std::string::npos) a.geometry = {5};
    // Matches vemba_arr_cylind_d_p and vemba_arr_circ, which run with attenuation; the two
    // rectangles and vemba_arr_cylind_f_p run without it.
    if (std::string(name).find("_d") != std::string::npos ||
        std::string(name).find("circ") != std::string::npos)
      a.material = {1, 1500, 0.5};
    const standalone::Call c = interrupted_call(name, a.inputs(), false);
    EXPECT_EQ(c.error, "CTRL-C pressed!\n") << name;
  }
  for (const char* name : {"vemba_arr_annu", "vemba_arr_annu_p"}) {
    for (double alpha : {0.0, 0.5}) {
      const bool threaded = std::string(name).back() == 'p';
      // A centre disc of radius 10 in 1 um cells makes the work per point just as large, so the
      // expected error can come only from the interrupt and not from the call running to its end.
      Inputs in = annular({0, 0, 40}, {10, 11, 12}, "off", {20}, "off", {1}, 0,
                          {0.001, 0.001, 0.01, 8000}, threaded ? 2 : 0);
      in.set(4, row({1, 1500, alpha}));
      const standalone::Call c = interrupted_call(name, in, false);
      EXPECT_EQ(c.error, "CTRL-C pressed!\n") << name << ", alpha " << alpha;
    }
  }
}

// --- The annular array.

Inputs annular(const std::vector<double>& point, const std::vector<double>& radii,
               const std::string& focus, std::vector<double> focal, const std::string& apod,
               std::vector<double> weights, double p, std::vector<double> sampling, double cpus) {
  // Inputs 0 to 9 are points, radii, sampling, delay, material, focusing, focal distance,
  // apodization, weights and p; an eleventh is the CPU count of the threaded form or the level of
  // the serial one. Delay and material have no parameter here, so a test that wants attenuation
  // must replace index 4 after each build.
  Inputs in;
  in.add(standalone::matrix(point.size() / 3, 3, point));
  in.add(row(radii));
  in.add(row(sampling));
  in.add(standalone::scalar(0));
  in.add(row({1, 1500, 0}));
  in.add(standalone::text(focus));
  in.add(row(focal));
  in.add(standalone::text(apod));
  in.add(row(weights));
  in.add(standalone::scalar(p));
  if (cpus > 0) in.add(standalone::scalar(cpus));
  return in;
}

TEST(Annular, BadCallsRaiseTheirMessageInTestOrder) {
  const std::vector<double> P = {0, 0, 20};
  // Shared by both forms: the threaded plug-in is expected to raise it with the serial name in it.
  const std::string a1 =
      "Argument 1 to vemba_arr_annu must be a (number of observation points) x 3 matrix!";
  // The functions capture P by reference, which holds because they are called within this test.
  // They start from annular(), whose defaults give a valid serial call; the threaded cases add a
  // CPU count as input 11, apart from the one that tests its absence.
  const struct {
    std::string name;
    int nlhs;
    std::function<Inputs()> make;
    std::string message, console = "";
  } cases[] = {
      {"vemba_arr_annu", 1,
       [&] {
         return annular(P, {1, 2, 3}).drop();
       },
       "vemba_arr_annu requires 10 or 11 input arguments!"},
      {"vemba_arr_annu", 3,
       [&] {
         return annular(P, {1, 2, 3});
       },
       "Too many output arguments for vemba_arr_annu!"},
      {"vemba_arr_annu_p", 1,
       [&] {
         return annular(P, {1, 2, 3});
       },
       "vemba_arr_annu_p requires 11 or 12 input arguments!"},
      {"vemba_arr_annu_p", 3,
       [&] {
         return annular(P, {1, 2, 3}).add(standalone::scalar(2));
       },
       "Too many output arguments for vemba_arr_annu_p!"},
      {"vemba_arr_annu", 1, [&] { return annular(P, {1}).set(0, standalone::matrix(1, 2)); }, a1},
      {"vemba_arr_annu_p", 1,
       [&] { return annular(P, {1}).set(0, standalone::matrix(1, 2)).add(standalone::scalar(2)); },
       a1},
      {"vemba_arr_annu", 1, [&] { return annular(P, {1}).set(1, standalone::matrix(2, 2)); },
       "Argument 2 must a vector (number of array elements)"},
      {"vemba_arr_annu", 1,
       [&] {
         return annular(P, {1, INFINITY, 3});
       },
       "Argument 2 must hold finite radii!"},
      {"vemba_arr_annu", 1,
       [&] {
         return annular(P, {1}, "off", {20}, "off", {1}, 0, {1e-15, 0.1, 0.01, 10});
       },
       "Argument 3 holds cell sizes dx and dy too small for the radii!"},
      {"vemba_arr_annu", 1,
       [&] {
         return annular(P, {1}).set(3, row({0, 0}));
       },
       "Argument 4 must be a scalar or a vector with a length equal to the number of observation "
       "points!"},
      {"vemba_arr_annu", 1,
       [&] {
         return annular(P, {1}).set(4, row({1, 2}));
       },
       "Argument 5 must be a vector of length 3!"},
      {"vemba_arr_annu", 1, [&] { return annular(P, {1}).set(5, standalone::scalar(1)); },
       "Argument 6 must be a string"},
      {"vemba_arr_annu", 1,
       [&] {
         // Delays are counted against the radii, not the rings: three radii make a disc and one
         // ring, yet three delays are required.
         return annular(P, {1, 2, 3}, "ud", {1, 2});
       },
       "delays must have the same length as the number of array elements.!",
       "The time delay vector (argument 7) for user defined ('ud') focusing\n"},
      {"vemba_arr_annu", 1,
       [&] {
         return annular(P, {1}, "on", {1, 2});
       },
       "Argument 7 must be a scalar!"},
      {"vemba_arr_annu", 1, [&] { return annular(P, {1}, "xy"); }, "Unknown focusing method!"},
      {"vemba_arr_annu", 1, [&] { return annular(P, {1}).set(7, standalone::scalar(1)); },
       "Argument 8 must be a string"},
      {"vemba_arr_annu", 1,
       [&] {
         // Weights follow the same count, so two of them do not fit three radii.
         return annular(P, {1, 2, 3}, "off", {20}, "ud", {1, 1});
       },
       "The length of argument 9 (apodization vector) must be the same as the number of array "
       "elements!"},
      {"vemba_arr_annu", 1, [&] { return annular(P, {1}, "off", {20}, "hann"); },
       "Unknown apodization method!"},
      {"vemba_arr_annu", 1,
       [&] {
         return annular(P, {1}).set(9, row({1, 2}));
       },
       "Argument 10 must be a scalar"},
      {"vemba_arr_annu", 1, [&] { return annular(P, {1}).add(standalone::scalar(1)); },
       "Argument 11 must be a string"},
      {"vemba_arr_annu_p", 1, [&] { return annular(P, {1}).add(standalone::scalar(0)); },
       "Argument 11 must be larger or equal to 1 (min number of CPUs)!"},
      {"vemba_arr_annu_p", 1,
       [&] { return annular(P, {1}).add(standalone::scalar(2)).add(standalone::text("x")); },
       "Unknown error level!"},
  };
  // Error and console text must both match exactly; the console is expected to be empty unless the
  // case names a text.
  for (const auto& c : cases) {
    const Inputs in = c.make();
    const standalone::Call r = standalone::call(c.name, c.nlhs, in.list());
    EXPECT_TRUE(r.failed) << c.message;
    EXPECT_EQ(r.error, c.message);
    EXPECT_EQ(r.console, c.console);
  }
}

TEST(Annular, RingsAreDifferencesOfDiscsMovedByTheirDelays) {
  const std::vector<double> P = {1, 0.5, 20};
  Inputs piston(P, {3}, {0.05, 0.05, 0.01, 3000}, {0}, {1, 1500, 0});
  const std::vector<double> disc = run_ok("vembacirc", piston);
  // One radius: the circular piston one sample later, its last sample dropped (to rounding: the
  // annular discs sum the squared distance in another order).
  const std::vector<double> one = run_ok("vemba_arr_annu", annular(P, {3}));
  // The first sample stays 0 because nothing precedes it, and the last sample of the piston has no
  // place left.
  std::vector<double> later(disc.size(), 0.0);
  for (std::size_t k = 1; k < disc.size(); ++k) later[k] = disc[k - 1];
  expect_close(one, later, 1e-9, "one disc");
  // No centre disc and one ring between 1 and 3: the 3 mm disc less the 1 mm disc.
  const std::vector<double> ring = run_ok("vemba_arr_annu", annular(P, {0, 1, 3}));
  // The first radius bounds the centre disc and each further pair bounds a ring, so {0, 1, 3} has
  // an empty disc and the ring from 1 to 3, while {1} is the inner disc alone.
  const std::vector<double> inner = run_ok("vemba_arr_annu", annular(P, {1}));
  std::vector<double> difference(one.size());
  for (std::size_t k = 0; k < one.size(); ++k) difference[k] = one[k] - inner[k];
  expect_close(ring, difference, 1e-12, "ring");
  // An even count: the last radius is sampled but enters no ring.
  EXPECT_TRUE(same_bits(run_ok("vemba_arr_annu", annular(P, {0, 1, 3, 9})), ring));
  // "ud" delays move a ring by trunc(w / dt) + 1 samples; beyond the column either way it is
  // dropped, never written outside it.
  const auto moved = [&](double w) {
    return run_ok("vemba_arr_annu", annular(P, {0, 1, 3}, "ud", {0, w, 0}));
  };
  // 0.5 / 0.01 gives 50, plus 1 is a move of 51 samples. The ring from the "off" call is already
  // moved by 1, so 50 samples remain between the two.
  const std::vector<double> by50 = moved(0.5);
  for (std::size_t k = 50; k < by50.size(); ++k) ASSERT_EQ(by50[k], ring[k - 50]) << k;
  // 1e6 / 0.01 is 1e8 samples against a column of 3000, so nothing of the ring is left in either
  // direction. A NaN delay is expected to drop the ring as well.
  EXPECT_EQ(moved(1e6), std::vector<double>(3000, 0.0));
  EXPECT_EQ(max_abs(moved(-1e6)), 0);
  EXPECT_EQ(max_abs(moved(std::nan(""))), 0);
  // -0.5 us: s = -49, 50 samples before the unfocused ring (which "off" moves by one).
  const std::vector<double> early = moved(-0.5);
  // Written as k + 50 < size so that the unsigned index cannot wrap. The last 50 samples are not
  // compared, since their counterparts lie past the end of the ring's column.
  for (std::size_t k = 0; k + 50 < early.size(); ++k) ASSERT_EQ(early[k], ring[k + 50]) << k;
  // No radius: zero columns.
  EXPECT_EQ(run_ok("vemba_arr_annu", annular(P, {})), std::vector<double>(3000, 0.0));
  // A delay of -nt dt: s = 1 - nt puts the ring's last sample on the first.
  const auto edge = [](double nt, double w) {
    Inputs in =
        annular({0, 0, 1}, {0, 1, 30}, "ud", {0, w, 0}, "off", {1}, 0, {0.5, 0.5, 0.25, nt});
    in.add(standalone::text("ignore"));
    return run_ok("vemba_arr_annu", in);
  };
  const std::vector<double> cut = edge(10, -2.5), off = edge(11, 0);
  // Makes sure the equality that follows compares a real sample and not two zeros.
  EXPECT_NE(off[10], 0);
  EXPECT_EQ(cut[0], off[10]);
}

TEST(Annular, FocusingAndWeightsFollowTheMeanRadii) {
  const std::vector<double> P = {0, 0, 25};
  // The disc counts as the ring from 0 to 1, giving 0.5; the pairs give (1.5 + 2.5) / 2 = 2 and (3
  // + 4) / 2 = 3.5.
  const std::vector<double> radii = {1, 1.5, 2.5, 3, 4};  // mean radii 0.5, 2, 3.5
  // Triangle weights 1 - A / Aref: the last element 0, the disc 1 - 0.5 / 3.5.
  const auto only = [&](std::vector<double> w) {
    return run_ok("vemba_arr_annu", annular(P, radii, "off", {20}, "ud", w));
  };
  const std::vector<double> tri =
      run_ok("vemba_arr_annu", annular(P, radii, "off", {20}, "triangle"));
  // Five radii require five weights, but they form only three elements. The two 7s have no element
  // and would show in the result if they were used.
  const std::vector<double> by_hand = only({1 - 0.5 / 3.5, 1 - 2 / 3.5, 0, 7, 7});
  expect_close(tri, by_hand, 1e-12, "triangle");
  // Focusing "on" moves the inner elements later and the last one by a single sample.
  const double F = 25, cp = 1500;
  // The path from the outermost mean radius to the focus less the path from mean radius A, as a
  // time in us. For A = 0.5 this is (25.244 - 25.005) / 1.5 = 0.159, or trunc(15.9) + 1 = 16
  // samples at dt = 0.01; for A = 3.5 it is exactly 0, which leaves the single sample.
  const auto delay = [&](double A) {
    return (std::sqrt(3.5 * 3.5 + F * F) - std::sqrt(A * A + F * F)) * 1000 / cp;
  };
  const std::vector<double> on = run_ok("vemba_arr_annu", annular(P, radii, "on", {F}));
  const std::vector<double> ud =
      run_ok("vemba_arr_annu", annular(P, radii, "ud", {delay(0.5), delay(2), delay(3.5), 0, 0}));
  // Equal bits are possible because a delay acts on a ring only as a whole number of samples.
  EXPECT_TRUE(same_bits(on, ud));
}

TEST(Annular, AttenuatedColumnsEqualTheCellByCellPulses) {
  // One disc, focusing off: att_accumulate_col's pulses of its cells, one sample later, are the
  // bits of the driver with a pulse per cell.
  {
    const double x = 0.5, y = -0.3, z = 4, dx = 0.25, dt = 0.02, alpha = 0.8;
    const std::int32_t nt = 900;
    Inputs in = annular({x, y, z}, {2}, "off", {20}, "off", {1}, 0, {dx, dx, dt, nt});
    in.set(4, row({1, 1500, alpha}));
    std::vector<double> disc(nt, 0.0), later(nt, 0.0);
    // The products and sums from here on are spelled out in a fixed order because the result is
    // compared bit for bit; regrouping a factor could change the last place.
    const double two_pi = 2 * (4 * std::atan(1.0)), strength = 1 * 1 * (dx * dx);
    for (const auto& [xs, ys] : vemba::Surface(vemba::circ_surface(2, dx, dx)).centres()) {
      // The squares of x and z are added before that of y. Floating-point addition is not
      // associative, so another order could give a distance one unit off in the last place.
      const double r = std::sqrt(((x - xs) * (x - xs) + z * z) + (y - ys) * (y - ys));
      // Travel time in us over dt gives the sample: r = 4.5 takes 3 us, which is sample 150.
      const double t = vemba::sample_round((r * 1000 / 1500 - 0 + 0.0) / dt);
      // Checked before t is narrowed to an index, so that no pulse is placed outside the column.
      // The negated form of a NaN is caught as well, since both comparisons are then false.
      ASSERT_TRUE(t >= 0 && t < nt);
      vemba::att_accumulate_col(alpha, r, static_cast<std::int32_t>(t), dt, 1500, disc.data(), nt,
                                strength / (two_pi * r) / dt * 1000, 0);
    }
    // The driver adds the weighted disc, here with weight 1, to a zero column one sample later.
    // Writing the sum with 0 keeps the sign of zeros the same, as 0 + -0.0 is +0.0.
    for (std::int32_t k = 1; k < nt; ++k) later[k] = 0 + 1 * disc[k - 1];
    // The reference path must match to the bit, while the plug-in's own attenuation path is held
    // only to the column tolerance in the next check.
    EXPECT_TRUE(same_bits(pulses("vemba_arr_annu", in), later));
    expect_columns(run_ok("vemba_arr_annu", in), later, nt, "one disc");
  }
  // A disc and two rings focused and weighted, at points near, far and off axis, alpha small
  // and large, an odd and an even sample count; the twin gives the serial bits.
  for (const auto& [alpha, nt] : {std::pair{0.05, 1201.0}, std::pair{5.0, 1600.0}}) {
    // By rows: (0.5, 0.3, 2), (0.2, -0.1, 25) and (7, -2, 12).
    const std::vector<double> P = {0.5, 0.2, 7, 0.3, -0.1, -2, 2, 25, 12};
    Inputs in =
        annular(P, {1, 1.5, 2.5, 3, 4}, "on", {20}, "gauss", {1}, 2, {0.25, 0.25, 0.02, nt});
    in.set(4, row({1, 1500, alpha}));
    const std::vector<double> h = run_ok("vemba_arr_annu", in);
    expect_columns(h, pulses("vemba_arr_annu", in), static_cast<std::size_t>(nt),
                   "rings, alpha " + std::to_string(alpha));
    // Added after the serial calls, as input 11 is the CPU count only in the threaded form.
    in.add(standalone::scalar(3));
    EXPECT_TRUE(same_bits(run_ok("vemba_arr_annu_p", in), h)) << alpha;
  }
}

TEST(Annular, NoSamplesGiveEmptyColumnsWithOrWithoutACentreDisc) {
  // A first radius of 0 (no centre disc) clears that disc's bookkeeping even when the columns
  // hold no sample.
  const std::vector<double> P = {0, 1, 0, 0, 10, 10};  // (0, 0, 10) and (1, 0, 10)
  for (const char* name : {"vemba_arr_annu", "vemba_arr_annu_p"}) {
    // The two sets differ in whether there is a centre disc: 0 leaves it out, 1 keeps it, and each
    // has one ring besides.
    for (const std::vector<double>& radii : {std::vector<double>{0, 1, 3}, {1, 2, 3}}) {
      for (double alpha : {0.0, 0.5}) {
        const bool threaded = std::string(name).back() == 'p';
        Inputs in = annular(P, radii, "off", {20}, "triangle", {1}, 0, {0.1, 0.1, 0.01, 0},
                            threaded ? 2 : 0);
        in.set(4, row({1, 1500, alpha}));
        // The level comes last in both forms: input 11 after the ten serial ones, input 12 after
        // the CPU count.
        in.add(standalone::text("ignore"));  // every cell falls outside a column of no samples
        const standalone::Call c = standalone::call(name, 1, in.list());
        ASSERT_FALSE(c.failed) << name << ": " << c.error;
        // The result must keep its shape of 0 x 2, one empty column for each point, so the
        // dimensions are read from the output itself.
        EXPECT_EQ(mxGetM(c.out[0].get()), 0u) << name << ", r0 " << radii[0] << ", alpha " << alpha;
        EXPECT_EQ(mxGetN(c.out[0].get()), 2u) << name << ", r0 " << radii[0] << ", alpha " << alpha;
      }
    }
  }
}

TEST(Annular, ThreadedFormEqualsTheSerialOne) {
  std::vector<double> P;
  // Column by column this gives x = i / 2, y = i / 2 - 1 and z = 15 + i, six points from (0, -1,
  // 15) to (2.5, 1.5, 20).
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 6; ++i) P.push_back(c == 2 ? 15 + i : 0.5 * i - c);
  for (vemba::CellModel model : {vemba::CellModel::Point, vemba::CellModel::Footprint}) {
    const testing_calls::CellModelScope scope(model);
    for (double alpha : {0.0, 0.5}) {
      // Cells of 0.5 instead of 0.1 are 25 times fewer, which keeps the attenuated runs
      // affordable.
      const std::vector<double> s = alpha == 0 ? std::vector<double>{0.1, 0.1, 0.01, 3000}
                                               : std::vector<double>{0.5, 0.5, 0.01, 3000};
      Inputs serial = annular(P, {1, 1.5, 2.5, 3, 4}, "on", {20}, "gauss", {1}, 2, s);
      serial.set(4, row({1, 1500, alpha}));
      const std::vector<double> h = run_ok("vemba_arr_annu", serial);
      // Six points split evenly between 2 CPUs but not between 4, and 9 is more CPUs than points.
      for (double cpus : {1.0, 2.0, 4.0, 9.0}) {
        Inputs t = annular(P, {1, 1.5, 2.5, 3, 4}, "on", {20}, "gauss", {1}, 2, s, cpus);
        // The inputs are built anew for each CPU count, and annular() puts in a material without
        // attenuation, so alpha has to be set again or the two forms would compute different
        // media.
        t.set(4, row({1, 1500, alpha}));
        EXPECT_TRUE(same_bits(h, run_ok("vemba_arr_annu_p", t)))
            << cpus << " cpus, alpha " << alpha << ", " << vemba::cell_model_name(model);
      }
    }
  }
}

}  // namespace
