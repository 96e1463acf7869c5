// libFuzzer target: every entry of the standalone host (the rectangular, circular, line and
// focused pistons, the spherical caps and the cylinders, serial and threaded, and vemba_apodwin)
// called with argument lists built from the fuzzer's bytes, checking what every call must keep.
//
// Input layout (bytes are read from the front; a missing byte reads as 0, and 0 everywhere picks
// the first, ordinary choice, so that an empty input is a valid one-point vembarect call):
//   h0         % 19: the entry, in the order of the table of plug-ins below (0 vembarect,
//              1 vembarect_p, 2 vembacirc, 3 vembacirc_p, 4 vembaline, 5 vembaline_p,
//              6 vembarect_f, 7 vembarect_f_p, 8 vembacirc_f, 9 vembacirc_f_p, 10 vemba_apodwin,
//              11 vembasphere_f, 12 vembasphere_d, 13 vembasphere_f_p, 14 vembasphere_d_p,
//              15 vembacylind_f, 16 vembacylind_d, 17 vembacylind_f_p, 18 vembacylind_d_p).
//   h1         bits 0-1: nlhs (0..3); bit 2: when the arguments are valid and the work small, also
//              run them through the twin entry (serial <-> threaded) and at the ignore level, and
//              compare; bits 3-4: argument count (0: without the error level, 1 and 3: with it,
//              2: the next byte % 10); bits 5-7: the CPU count given to the threaded twin of a
//              serial call that is compared (1, 2, 3, 4, 7, 16, 2.7, 1e9).
//   arguments  one after another in the entry's order, each starting with its kind (% 11): 0 the
//              ordinary layout of its position (a double matrix, or a text for a focusing method,
//              an error level or an apodization name), 1 a double matrix of any dimensions,
//              2 complex, 3 single, 4 int32, 5 logical, 6 char, 7 cell, 8 struct, 9 sparse, 10 an
//              option text. Dimensions and values follow (see read_arg); values come from a
//              palette for the position (a piston of a few mm, a radius, a line length, a cap's
//              radius of curvature from just above its radius to large ones, a cylinder's chord
//              up to and just above its diameter and a radius that is sometimes below dy, dx 0.1..2
//              mm, dt 0.01..0.1 us, nt up to a few thousand, cp 1500, a focal distance, a window
//              length, an apodization parameter), from a palette of awkward numbers (NaN, +-Inf,
//              1e300, 2^31, 2^53, tiny, -0, ...), as small numbers or as raw bytes. Texts are the
//              position's keywords, their mutants (letter case, a NUL and bytes after it, padded
//              or repeated to 39, 40, 55, 56 characters and more, a blank before or after, a
//              letter less or more), raw bytes, or the keyword of another position.
//
// Every SIR call is held to what the help texts and the frame promise, and the target traps when
// it is not: a failed call leaves no outputs and an error text of a line or two; wrong argument
// counts, too many outputs, non-double arguments, arguments of the wrong shape, geometry that is
// not finite, cells too small for the geometry, unknown focusing methods and unknown error levels
// fail with their exact texts, and a cylinder whose chord b exceeds its diameter 2R fails with
// its geometry text after every argument test when there is at least one point; valid arguments
// never fail but by a stop (an empty error after its out-of-bounds line) or an interrupt; a
// successful call gives an nt x no real double matrix and, for nlhs = 2, an error value in
// {0, -2, -3} that agrees with the level and with what was printed; an interrupt is reported
// exactly when it was asked for and taken. On the compared inputs, the serial and the threaded
// twin (any CPU count) both succeed or both fail, with the same bits and the same warnings, the
// ignore level gives the same matrix, and a lossless call gives the bits and the warnings of the
// model computed here cell by cell for its family (a cap's cells with their corner heights,
// areas and facing and shadow rules; a cylinder's rows in arc angle with their visibility).
// vemba_apodwin fails with the exact text of the first wrong argument and otherwise gives an
// n x 1 column with the bits of the window formula of its help text.
//
// Each call is bounded: inputs whose SIR matrix or window would exceed 2^22 samples, that would
// start more than 128 threads, or whose attenuated pulses exceed 2^21 samples (one pulse is made
// between two looks at the interrupt flag) are skipped; a watchdog thread asks for an interrupt
// 100 ms into every call. Twin and model runs are only made on at most 2^18 cells over all points
// (a disc or a cap counts pi R^2 / (dx dy) cells and its rows, a cylinder (a / dx) cells in each
// of its 2 phimax / dphi rows), with their pulses when attenuated.
//
// Set VEMBA_FUZZ_TRACE=1 to print each call and its outcome to stderr (for reproducers).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "standalone.h"

namespace {

using standalone::Array;
using standalone::Class;

constexpr double kMaxSamples = 4194304.0;  // 2^22: largest SIR matrix a run may ask for
constexpr double kMaxThreads = 128;
constexpr double kAttenuatedBetweenPolls = 2097152.0;  // samples of a pulse between two polls
constexpr double kTwinCells = 262144;                  // 2^18 cells over all points
constexpr double kMaxWindow = 16777216;                // 2^24: the longest window made
constexpr std::size_t kMaxElements = 65536;            // per fuzzed argument
const std::chrono::milliseconds kWatchdog(100);
const char kCtrlC[] = "CTRL-C pressed!\n";

bool trace_enabled() {
  static const bool on = std::getenv("VEMBA_FUZZ_TRACE") != nullptr;
  return on;
}

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz_sir: invariant broken: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

// --- The plug-ins.

// The role of an argument position.
enum class Pos {
  Points,    // no x 3 observation points
  Sides,     // [a b]
  Radius,    // R
  Length,    // a, the line's length
  Cap,       // [R Rcurv]
  Cylinder,  // [a b R]
  Sampling,  // [dx dy dt nt]
  Delay,
  Material,  // [v cp alpha]
  Method,    // the focusing method
  Focal,     // F
  Cpus,
  Level,    // the optional error level
  Window,   // the apodization name
  Samples,  // the window length n
  Param,    // the apodization parameter
  Extra,    // beyond the entry's arguments
};

enum class Family { Rect, Disc, Line, RectF, DiscF, SphereF, SphereD, CylindF, CylindD, Window };

const char kUnknownLevel[] = "Unknown error level!";

struct Plugin {
  const char* name;
  const char* twin;  // the serial or threaded twin; none for vemba_apodwin
  Family family;
  std::vector<Pos> args;  // in argument order, the optional error level last
  int max_out;
  const char* in_msg;
  const char* out_msg;
  const char* shape_msg;                  // argument 2 of another shape
  const char* finite_msg;                 // argument 2 not finite
  const char* too_fine_msg;               // argument 3 with cells too small for argument 2
  const char* level_msg = kUnknownLevel;  // an unknown error level
  const char* chord_msg = nullptr;        // a cylinder's chord b above its diameter 2R

  bool focused() const { return family == Family::RectF || family == Family::DiscF; }
  bool cap() const { return family == Family::SphereF || family == Family::SphereD; }
  bool cylinder() const { return family == Family::CylindF || family == Family::CylindD; }
  bool concave() const { return family == Family::SphereF || family == Family::CylindF; }
  // The index of the CPU count, or -1.
  int cpus_at() const {
    for (std::size_t k = 0; k < args.size(); ++k)
      if (args[k] == Pos::Cpus) return static_cast<int>(k);
    return -1;
  }
  bool threaded() const { return cpus_at() >= 0; }
  bool optional_level() const { return args.back() == Pos::Level; }
  std::size_t required() const { return optional_level() ? args.size() - 1 : args.size(); }
};

const char kSidesFinite[] = "Argument 2 must hold finite piston sides!";
const char kSidesTooFine[] =
    "Argument 3 holds cell sizes dx and dy too small for the piston sides!";
const char kRadiusFinite[] = "Argument 2 must hold a finite radius!";
const char kRadiusTooFine[] = "Argument 3 holds cell sizes dx and dy too small for the radius!";
const char kScalar2[] = "Argument 2 must be a scalar!";
const char kCapShape[] = "Argument 2 must be a vector of length 2!";
const char kCapFinite[] = "Argument 2 must hold a finite radius and radius of curvature!";
const char kCylShape[] = "Argument 2 must be a vector of length 3!";
const char kCylFinite[] = "Argument 2 must hold a finite size and radius!";
const char kCylTooFine[] = "Argument 3 holds cell sizes dx and dy too small for the cylinder!";
const char kChordF[] =
    "Error in vembacylind_f: the y-size, b, must be less than the diameter 2R!\n";
const char kChordD[] =
    "Error in vembacylind_d: the y-size, b, must be less than the diameter 2R!\n";

using P = Pos;
const std::vector<Plugin>& plugins() {
  static const std::vector<Plugin> table{
      {"vembarect",
       "vembarect_p",
       Family::Rect,
       {P::Points, P::Sides, P::Sampling, P::Delay, P::Material, P::Level},
       2,
       "vembarect requires 5 or 6 input arguments!",
       "Too many output arguments for vembarect !",
       "Argument 2 must be a vector of length 2!",
       kSidesFinite,
       kSidesTooFine},
      {"vembarect_p",
       "vembarect",
       Family::Rect,
       {P::Points, P::Sides, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
       2,
       "vembarect_p requires 6 or 7 input arguments!",
       "Too many output arguments for vembarect_p !",
       "Argument 2 must be a vector of length 2!",
       kSidesFinite,
       kSidesTooFine},
      {"vembacirc",
       "vembacirc_p",
       Family::Disc,
       {P::Points, P::Radius, P::Sampling, P::Delay, P::Material, P::Level},
       2,
       "vembacirc requires 5 or 6 input arguments!",
       "Too many output arguments for vembacirc!",
       kScalar2,
       kRadiusFinite,
       kRadiusTooFine},
      {"vembacirc_p",
       "vembacirc",
       Family::Disc,
       {P::Points, P::Radius, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
       2,
       "vembacirc_p requires 6 or 7 input arguments!",
       "Too many output arguments for vembacirc_p!",
       kScalar2,
       kRadiusFinite,
       kRadiusTooFine},
      {"vembaline",
       "vembaline_p",
       Family::Line,
       {P::Points, P::Length, P::Sampling, P::Delay, P::Material, P::Level},
       2,
       "vembaline requires 5 or 6 input arguments!",
       "Too many output arguments for vembaline!",
       kScalar2,
       "Argument 2 must hold a finite length!",
       "Argument 3 holds a cell size dx too small for the line length!"},
      {"vembaline_p",
       "vembaline",
       Family::Line,
       {P::Points, P::Length, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
       2,
       "vembaline_p requires 6 or 7 input arguments!",
       "Too many output arguments for vembaline_p!",
       kScalar2,
       "Argument 2 must hold a finite length!",
       "Argument 3 holds a cell size dx too small for the line length!"},
      {"vembarect_f",
       "vembarect_f_p",
       Family::RectF,
       {P::Points, P::Sides, P::Sampling, P::Delay, P::Material, P::Method, P::Focal, P::Level},
       2,
       "vembarect_f requires 7 or 8 input arguments!",
       "Too many output arguments for vembarect_f!",
       "Argument 2 must be a 2 element vector!",
       kSidesFinite,
       kSidesTooFine},
      // The threaded focused twins name their serial plug-in in some count texts.
      {"vembarect_f_p",
       "vembarect_f",
       Family::RectF,
       {P::Points, P::Sides, P::Sampling, P::Delay, P::Material, P::Method, P::Focal, P::Cpus,
        P::Level},
       2,
       "vembarect_f_p requires 8 or 9 input arguments!",
       "Too many output arguments for vembarect_f!",
       "Argument 2 must be a 2 element vector!",
       kSidesFinite,
       kSidesTooFine},
      {"vembacirc_f",
       "vembacirc_f_p",
       Family::DiscF,
       {P::Points, P::Radius, P::Sampling, P::Delay, P::Material, P::Method, P::Focal, P::Level},
       2,
       "vembacirc_f requires 7 or 8 input arguments!",
       "Too many output arguments for vembacirc_f!",
       kScalar2,
       kRadiusFinite,
       kRadiusTooFine},
      {"vembacirc_f_p",
       "vembacirc_f",
       Family::DiscF,
       {P::Points, P::Radius, P::Sampling, P::Delay, P::Material, P::Method, P::Focal, P::Cpus,
        P::Level},
       2,
       "vembacirc_f requires 8 or 9 input arguments!",
       "Too many output arguments for vembacirc_f!",
       kScalar2,
       kRadiusFinite,
       kRadiusTooFine},
      {"vemba_apodwin",
       nullptr,
       Family::Window,
       {P::Window, P::Samples, P::Param},
       1,
       "vemba_apodwin requires three input arguments!",
       "vemba_apodwin requires one output argument!",
       "",
       "",
       ""},
      {"vembasphere_f",
       "vembasphere_f_p",
       Family::SphereF,
       {P::Points, P::Cap, P::Sampling, P::Delay, P::Material, P::Level},
       2,
       "vembasphere_f requires 5 or 6 input arguments!",
       "Too many output arguments for vembasphere_f!",
       kCapShape,
       kCapFinite,
       kRadiusTooFine},
      // With a "d" before the name in its output-count text.
      {"vembasphere_d",
       "vembasphere_d_p",
       Family::SphereD,
       {P::Points, P::Cap, P::Sampling, P::Delay, P::Material, P::Level},
       2,
       "vembasphere_d requires 5 or 6 input arguments!",
       "Too many output arguments for dvembasphere_d!",
       kCapShape,
       kCapFinite,
       kRadiusTooFine},
      // The threaded caps name themselves in the unknown-level text.
      {"vembasphere_f_p",
       "vembasphere_f",
       Family::SphereF,
       {P::Points, P::Cap, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
       2,
       "vembasphere_f_p requires 6 or 7 input arguments!",
       "Too many output arguments for vembasphere_f_p!",
       kCapShape,
       kCapFinite,
       kRadiusTooFine,
       "vembasphere_f_p: Unknown error level!"},
      {"vembasphere_d_p",
       "vembasphere_d",
       Family::SphereD,
       {P::Points, P::Cap, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
       2,
       "vembasphere_d_p requires 6 or 7 input arguments!",
       "Too many output arguments for vembasphere_d_p!",
       kCapShape,
       kCapFinite,
       kRadiusTooFine,
       "vembasphere_d_p: Unknown error level!"},
      // Blanks before "!" in three of the four output-count texts; the threaded cylinders' chord
      // texts name the serial plug-in.
      {"vembacylind_f",
       "vembacylind_f_p",
       Family::CylindF,
       {P::Points, P::Cylinder, P::Sampling, P::Delay, P::Material, P::Level},
       2,
       "vembacylind_f requires 5 or 6 input arguments!",
       "Too many output arguments for vembacylind_f !",
       kCylShape,
       kCylFinite,
       kCylTooFine,
       kUnknownLevel,
       kChordF},
      {"vembacylind_d",
       "vembacylind_d_p",
       Family::CylindD,
       {P::Points, P::Cylinder, P::Sampling, P::Delay, P::Material, P::Level},
       2,
       "vembacylind_d requires 5 or 6 input arguments!",
       "Too many output arguments for vembacylind_d!",
       kCylShape,
       kCylFinite,
       kCylTooFine,
       kUnknownLevel,
       kChordD},
      {"vembacylind_f_p",
       "vembacylind_f",
       Family::CylindF,
       {P::Points, P::Cylinder, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
       2,
       "vembacylind_f_p requires 6 or 7 input arguments!",
       "Too many output arguments for vembacylind_f_p !",
       kCylShape,
       kCylFinite,
       kCylTooFine,
       kUnknownLevel,
       kChordF},
      {"vembacylind_d_p",
       "vembacylind_d",
       Family::CylindD,
       {P::Points, P::Cylinder, P::Sampling, P::Delay, P::Material, P::Cpus, P::Level},
       2,
       "vembacylind_d_p requires 6 or 7 input arguments!",
       "Too many output arguments for vembacylind_d_p !",
       kCylShape,
       kCylFinite,
       kCylTooFine,
       kUnknownLevel,
       kChordD},
  };
  return table;
}

const Plugin& plugin_named(const std::string& name) {
  for (const Plugin& p : plugins())
    if (name == p.name) return p;
  broken("no plug-in " + name + " in the table");
}

// The keywords of the text positions.
const std::vector<std::string> kLevels{"stop", "warn", "ignore"};
const std::vector<std::string> kMethods{"off", "x", "y", "xy", "x+y"};
const std::vector<std::string> kWindows{"off",    "triangle", "gauss", "raised",
                                        "simply", "clamped",  "ud"};
// Texts of no position, or of another one.
const std::vector<std::string> kForeign{
    "stop", "warn",     "ignore", "off",      "x",      "y",       "xy",
    "x+y",  "triangle", "gauss",  "raised",   "simply", "clamped", "ud",
    "xy+",  "offf",     "X",      "Triangle", "Stop",   "",        "x-y",
    "yx",   "of",       "gaus",   "clamped ", "x+y+",   "none",    "user"};

const std::vector<std::string>& keywords(Pos pos) {
  switch (pos) {
    case Pos::Method:
      return kMethods;
    case Pos::Window:
      return kWindows;
    default:
      return kLevels;
  }
}

// --- The fuzzer's bytes.

class Bytes {
 public:
  Bytes(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  std::uint8_t byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  double raw() {
    std::uint64_t u = 0;
    for (int k = 0; k < 8; ++k) u |= static_cast<std::uint64_t>(byte()) << (8 * k);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

// --- Values.

enum class Role {
  X,
  Y,
  Z,
  Side,
  Radius,
  Curvature,  // a cap's Rcurv
  Chord,      // a cylinder's b
  Bend,       // a cylinder's R
  Cell,
  Dt,
  Nt,
  Delay,
  Velocity,
  Speed,
  Alpha,
  Focal,
  Cpus,
  Samples,
  Param,
  Generic
};

const std::vector<double>& palette(Role r) {
  static const std::vector<double> x{0, 5, -5, 10, -15, 15, 2.5, 1, -1, 0.1, 3.3, -7.5};
  static const std::vector<double> y{0, 2, -2, 5, 0.5, 10, -1};
  static const std::vector<double> z{30, 20, 10, 5, 1, 0.1, 0, -30, 50, 100, 2};
  static const std::vector<double> side{10, 5, 2, 1, 0.5, 3, 20, 0.1, 7.3, 12.5};
  static const std::vector<double> radius{5, 2.5, 1, 10, 0.5, 0.1, 3, 7.3, 0.25, 12.5, 20, -5};
  // Rcurv from just above the radii of a cap's palette (5, 2.5, 1, 3, 10) to large ones, a few
  // below them.
  static const std::vector<double> curvature{30,  10,  5.5, 20, 100, 5.01, 2.6, 7.5,
                                             1.1, 3.2, 1e4, 50, 12,  10.5, 4,   2};
  // b up to and just above 2R for the radii of the cylinder's palette.
  static const std::vector<double> chord{8, 2, 10, 20.000001, 4, 20,  19.99,    60,
                                         6, 1, 0,  10.000001, 5, 8.5, 2.000001, 12};
  // R of a few mm to large, and some below the cell sizes.
  static const std::vector<double> bend{10, 30, 5, 4, 1, 0.5, 3, 2, 20, 100, 0.25, 0.1, 6, 1e4};
  static const std::vector<double> cell{0.5, 0.25, 1, 2, 0.1, 0.2, 0.05, 0.3, 0.7, 1.5, 0.125};
  static const std::vector<double> dt{0.01, 0.02, 0.05, 0.1, 0.025, 0.001, 1, 0.04};
  static const std::vector<double> nt{4000, 2000, 1000, 500, 100, 10, 1, 0, 3000, 4096, 1500, 2.9};
  static const std::vector<double> delay{0, 10, 15, 19, 20, -5, 5, 0.5, 25};
  static const std::vector<double> velocity{1, 0.5, 2, -1, 0.01, 0};
  static const std::vector<double> speed{1500, 1540, 1480, 343, 3000, 1500.5};
  static const std::vector<double> alpha{0, 0, 0, 0.5, 1, 0.1, 5, 0, -0.5};
  static const std::vector<double> focal{20, 30, 10, 50, 0, 5, -20, 100, 1, 0.001, 15, 25};
  static const std::vector<double> cpus{1, 2, 3, 4, 8, 16, 0, 0.9, 2.7, 1e6, 1.5, 7};
  static const std::vector<double> samples{4,        0,        1,    2,     2.9, 5,  64,
                                           100,      1000,     -0.5, 7,     3,   10, 4096,
                                           16777216, 16777217, -1,   65536, 33,  1e6};
  static const std::vector<double> param{0, 1, 2, 0.5, -1, 10, 0.1, 3, -0.5, 0.25};
  static const std::vector<double> generic{0, 1, 2, 3, 4, -1, 0.5, 10, 100, 1500, 0.01, 30};
  switch (r) {
    case Role::X:
      return x;
    case Role::Y:
      return y;
    case Role::Z:
      return z;
    case Role::Side:
      return side;
    case Role::Radius:
      return radius;
    case Role::Curvature:
      return curvature;
    case Role::Chord:
      return chord;
    case Role::Bend:
      return bend;
    case Role::Cell:
      return cell;
    case Role::Dt:
      return dt;
    case Role::Nt:
      return nt;
    case Role::Delay:
      return delay;
    case Role::Velocity:
      return velocity;
    case Role::Speed:
      return speed;
    case Role::Alpha:
      return alpha;
    case Role::Focal:
      return focal;
    case Role::Cpus:
      return cpus;
    case Role::Samples:
      return samples;
    case Role::Param:
      return param;
    case Role::Generic:
      break;
  }
  return generic;
}
const std::vector<double>& awkward() {
  static const std::vector<double> v{std::nan(""),
                                     INFINITY,
                                     -INFINITY,
                                     1e300,
                                     -1e300,
                                     2147483648.0,
                                     2147483647.0,
                                     -2147483648.0,
                                     -2147483649.0,
                                     9007199254740992.0,
                                     9007199254740994.0,
                                     9.2233720368547758e18,
                                     1e-300,
                                     4.9406564584124654e-324,
                                     2.2250738585072014e-308,
                                     -0.0,
                                     0,
                                     -1,
                                     0.5,
                                     0.9,
                                     2.7,
                                     1e6,
                                     -1e6,
                                     1.5,
                                     1e-9,
                                     4096,
                                     4097,
                                     1e15,
                                     4294967296.0,
                                     -1e-300,
                                     65536,
                                     1.7976931348623157e308};
  return v;
}

double value(Bytes& in, Role role) {
  const std::uint8_t b = in.byte();
  switch (b >> 6) {
    case 0:
    case 1: {
      const auto& p = palette(role);
      return p[b % p.size()];
    }
    case 2: {
      const auto& p = awkward();
      return p[b % p.size()];
    }
    default:
      if (b & 0x20) return in.raw();
      return ((b & 31) - 8) * 0.5;  // -4 .. 11.5
  }
}

// --- Arguments.

enum class Kind { Double, Complex, Single, Int32, Logical, Char, Cell, Struct, Sparse, Text };

const char* kind_name(Kind k) {
  static const char* const names[] = {"double", "complex", "single", "int32",  "logical",
                                      "char",   "cell",    "struct", "sparse", "text"};
  return names[static_cast<int>(k)];
}

struct Arg {
  Array array;
  Kind kind = Kind::Double;
  std::vector<mwSize> dims;
  std::vector<double> re;  // the real parts of a double or complex matrix
  std::string text;        // the characters of a text or char array

  std::size_t rows() const { return static_cast<std::size_t>(dims[0]); }
  std::size_t cols() const {
    std::size_t n = 1;
    for (std::size_t k = 1; k < dims.size(); ++k) n *= static_cast<std::size_t>(dims[k]);
    return n;
  }
  std::size_t count() const { return rows() * cols(); }
  bool full_double() const { return kind == Kind::Double || kind == Kind::Complex; }
  bool is_char() const { return kind == Kind::Text || kind == Kind::Char; }
  bool vector_of(std::size_t n) const {
    return (rows() == n && cols() == 1) || (rows() == 1 && cols() == n);
  }
  // What the entry reads of it, without the host array.
  Arg description() const {
    Arg a;
    a.kind = kind;
    a.dims = dims;
    a.re = re;
    a.text = text;
    return a;
  }
};

Arg scalar_arg(double value) {
  Arg a;
  a.dims = {1, 1};
  a.re = {value};
  a.array = standalone::scalar(value);
  return a;
}

Arg text_arg(const std::string& s) {
  Arg a;
  a.kind = Kind::Text;
  a.text = s;
  a.dims = {1, static_cast<mwSize>(s.size())};
  a.array = standalone::text(s);
  return a;
}

struct Input {
  const Plugin* plugin = nullptr;
  int nlhs = 0;
  bool twin = false;
  double twin_cpus = 1;
  std::vector<Arg> args;
  bool too_big = false;  // an argument would have been larger than kMaxElements
};

std::size_t element_count(const std::vector<mwSize>& dims) {
  std::size_t n = 1;
  for (mwSize d : dims) {
    n *= static_cast<std::size_t>(d);
    if (n > kMaxElements) return kMaxElements + 1;
  }
  return n;
}

std::vector<mwSize> explicit_dims(Bytes& in) {
  static const mwSize sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 16, 100, 1000, 2, 3, 1};
  const int nd = 2 + in.byte() % 3;
  std::vector<mwSize> dims;
  for (int k = 0; k < nd; ++k) dims.push_back(sizes[in.byte() % 16]);
  return dims;
}

// The ordinary dimensions of a position, then optionally transposed or given a trailing 1.
std::vector<mwSize> natural_dims(Bytes& in, Pos pos, std::size_t points) {
  static const mwSize rows[] = {1, 2, 3, 5, 10, 0, 4, 7, 16, 31, 64, 100, 200, 1000, 8, 1};
  std::vector<mwSize> dims;
  switch (pos) {
    case Pos::Points:
      dims = {rows[in.byte() % 16], 3};
      break;
    case Pos::Sides:
    case Pos::Cap:
      dims = {1, 2};
      break;
    case Pos::Cylinder:
      dims = {1, 3};
      break;
    case Pos::Sampling:
      dims = {1, 4};
      break;
    case Pos::Delay:
      dims = {(in.byte() & 1) ? static_cast<mwSize>(points) : 1, 1};
      break;
    case Pos::Material:
      dims = {1, 3};
      break;
    default:
      dims = {1, 1};
      break;
  }
  const std::uint8_t layout = in.byte();
  if (layout & 1) std::swap(dims[0], dims[1]);
  if (layout & 2) dims.push_back(1);
  return dims;
}

Role element_role(Pos pos, std::size_t j, std::size_t rows) {
  switch (pos) {
    case Pos::Points: {
      const std::size_t c = rows == 0 ? 0 : j / rows;
      return c == 0 ? Role::X : c == 1 ? Role::Y : c == 2 ? Role::Z : Role::Generic;
    }
    case Pos::Sides:
    case Pos::Length:
      return Role::Side;
    case Pos::Radius:
      return Role::Radius;
    case Pos::Cap:
      return j == 0 ? Role::Radius : j == 1 ? Role::Curvature : Role::Generic;
    case Pos::Cylinder:
      return j == 0 ? Role::Side : j == 1 ? Role::Chord : j == 2 ? Role::Bend : Role::Generic;
    case Pos::Sampling:
      return j < 2 ? Role::Cell : j == 2 ? Role::Dt : j == 3 ? Role::Nt : Role::Generic;
    case Pos::Delay:
      return Role::Delay;
    case Pos::Material:
      return j == 0 ? Role::Velocity : j == 1 ? Role::Speed : j == 2 ? Role::Alpha : Role::Generic;
    case Pos::Focal:
      return Role::Focal;
    case Pos::Cpus:
      return Role::Cpus;
    case Pos::Samples:
      return Role::Samples;
    case Pos::Param:
      return Role::Param;
    default:
      return Role::Generic;
  }
}

// Values for count elements: a few read one by one, the rest by a pattern, then a few pokes.
std::vector<double> fill(Bytes& in, Pos pos, std::size_t rows, std::size_t count) {
  const std::uint8_t f = in.byte();
  const std::size_t explicit_count = std::min<std::size_t>(f & 7, count);
  const int pattern = (f >> 3) & 3;
  const int pokes = (f >> 5) & 7;
  std::vector<double> v(count);
  for (std::size_t j = 0; j < explicit_count; ++j) v[j] = value(in, element_role(pos, j, rows));
  std::size_t individually = 0;
  for (std::size_t j = explicit_count; j < count; ++j) {
    const Role role = element_role(pos, j, rows);
    switch (pattern) {
      case 0:
        v[j] = palette(role)[0];
        break;
      case 1:
        v[j] = explicit_count ? v[j % explicit_count] : palette(role)[0];
        break;
      case 2:
        if (pos == Pos::Points && role == Role::X) {
          // A line of points from x = -15 to 15 mm.
          const std::size_t i = j % rows;
          v[j] = rows > 1 ? -15 + 30 * static_cast<double>(i) / static_cast<double>(rows - 1) : 0;
        } else {
          const auto& p = palette(role);
          v[j] = pos == Pos::Points ? p[0] : p[j % p.size()];
        }
        break;
      default:
        v[j] = individually++ < 64 ? value(in, role) : v[explicit_count + (j % 64)];
        break;
    }
  }
  for (int k = 0; k < pokes && count > 0; ++k) {
    const std::size_t j =
        (static_cast<std::size_t>(in.byte()) | static_cast<std::size_t>(in.byte()) << 8) % count;
    v[j] = value(in, element_role(pos, j, rows));
  }
  return v;
}

// A text for a position: one of its keywords, a mutant of one, raw bytes, or another text.
std::string option_text(Bytes& in, Pos pos) {
  const std::vector<std::string>& words = keywords(pos);
  const auto word = [&] { return words[in.byte() % words.size()]; };
  const int mode = in.byte() % 8;
  switch (mode) {
    case 0:
      return word();
    case 1: {
      std::string s = word();
      const std::uint8_t flips = in.byte();
      for (std::size_t i = 0; i < s.size() && i < 8; ++i)
        if ((flips >> i) & 1) s[i] = static_cast<char>(s[i] ^ 0x20);
      return s;
    }
    case 2: {
      std::string s = word();
      s.push_back('\0');
      const int n = in.byte() % 8;
      for (int k = 0; k < n; ++k) s.push_back(static_cast<char>(in.byte()));
      return s;
    }
    case 3: {
      // Padded or cut to the sizes around the option buffers (40 and 56 bytes).
      static const std::size_t lengths[] = {0,  1,  2,  3,  4,  5,  6,  7,   38,
                                            39, 40, 41, 54, 55, 56, 57, 100, 1000};
      static const char fillers[] = {'\0', ' ', 'x', 's'};
      const std::size_t n = lengths[in.byte() % 18];
      std::string s = word();
      const char c = fillers[in.byte() % 4];
      s.resize(n, c);
      return s;
    }
    case 4: {
      const int n = in.byte() % 16;
      std::string s;
      for (int k = 0; k < n; ++k) s.push_back(static_cast<char>(in.byte()));
      return s;
    }
    case 5: {
      std::string s = word();
      switch (in.byte() % 4) {
        case 0:
          s.pop_back();
          break;
        case 1:
          s.push_back(s.back());
          break;
        case 2:
          s.insert(s.begin(), ' ');
          break;
        default:
          s.push_back(' ');
          break;
      }
      return s;
    }
    case 6: {
      static const std::size_t lengths[] = {55, 56, 57, 1000, 39, 40, 41, 38};
      const std::size_t n = lengths[in.byte() % 8];
      const std::string k = word();
      std::string s;
      for (std::size_t i = 0; i < n; ++i) s.push_back(k[i % k.size()]);
      return s;
    }
    default:
      return kForeign[in.byte() % kForeign.size()];
  }
}

bool text_position(Pos pos) {
  return pos == Pos::Method || pos == Pos::Level || pos == Pos::Window;
}

// Reads one argument; returns false when it would be too large to build.
bool read_arg(Bytes& in, Pos pos, std::size_t points, Arg& a) {
  const int k = in.byte() % 11;
  if (k == 10 || (k == 0 && text_position(pos))) {
    a = text_arg(option_text(in, pos));
    return true;
  }
  if (k <= 2) {
    a.kind = k == 2 ? Kind::Complex : Kind::Double;
    a.dims = k == 1 ? explicit_dims(in) : natural_dims(in, pos, points);
    const std::size_t n = element_count(a.dims);
    if (n > kMaxElements) return false;
    a.re = fill(in, pos, a.rows(), n);
    if (a.kind == Kind::Double) {
      if (a.dims.size() == 2) {
        a.array = standalone::matrix(a.rows(), a.cols(), a.re);
      } else {
        // Any number of dimensions: the host's array of that shape, then its values.
        a.array = standalone::of_class(Class::Double, a.dims);
        if (n > 0) std::memcpy(mxGetPr(a.array.get()), a.re.data(), n * sizeof(double));
      }
    } else {
      const std::vector<double> im = fill(in, Pos::Extra, a.rows(), n);
      a.dims = {static_cast<mwSize>(a.rows()), static_cast<mwSize>(a.cols())};
      a.array = standalone::complex_matrix(a.rows(), a.cols(), a.re, im);
    }
    return true;
  }
  static const Kind kinds[] = {Kind::Single, Kind::Int32,  Kind::Logical, Kind::Char,
                               Kind::Cell,   Kind::Struct, Kind::Sparse};
  static const Class classes[] = {Class::Single, Class::Int32,  Class::Logical, Class::Char,
                                  Class::Cell,   Class::Struct, Class::Double};
  a.kind = kinds[k - 3];
  a.dims = in.byte() % 4 == 0 ? natural_dims(in, pos, points) : explicit_dims(in);
  if (element_count(a.dims) > kMaxElements) return false;
  if (a.kind == Kind::Sparse) {
    a.dims = {static_cast<mwSize>(a.rows()), static_cast<mwSize>(a.cols())};
    a.array = standalone::sparse(a.rows(), a.cols());
  } else {
    a.array = standalone::of_class(classes[k - 3], a.dims);
    if (a.kind == Kind::Char) a.text.assign(a.count(), 'x');  // the host fills them with 'x'
  }
  return true;
}

Input read_input(Bytes& in) {
  Input x;
  const std::vector<Plugin>& table = plugins();
  x.plugin = &table[in.byte() % table.size()];
  const std::uint8_t h1 = in.byte();
  static const double twin_cpus[] = {1, 2, 3, 4, 7, 16, 2.7, 1e9};
  x.nlhs = h1 & 3;
  x.twin = (h1 >> 2) & 1;
  const int mode = (h1 >> 3) & 3;
  x.twin_cpus = twin_cpus[h1 >> 5];
  const Plugin& p = *x.plugin;
  const int lo = static_cast<int>(p.required());
  const int nrhs = mode == 0 ? lo : mode == 2 ? in.byte() % 10 : static_cast<int>(p.args.size());
  std::size_t points = 1;
  for (int k = 0; k < nrhs; ++k) {
    const Pos pos = k < static_cast<int>(p.args.size()) ? p.args[k] : Pos::Extra;
    Arg a;
    if (!read_arg(in, pos, points, a)) {
      x.too_big = true;
      return x;
    }
    if (pos == Pos::Points) points = a.rows();
    x.args.push_back(std::move(a));
  }
  return x;
}

// --- What a call should do with its arguments, as the help texts and the frame describe it.

// The sample count of the 4th sampling value: truncated toward zero, NaN gives 0, saturated to
// the 32-bit range; a negative count gives no rows.
std::int64_t expected_rows(double nt) {
  if (std::isnan(nt)) return 0;
  const double t = std::trunc(nt);
  if (t >= 2147483647.0) return 2147483647;
  if (t <= 0) return 0;
  return static_cast<std::int64_t>(t);
}

double cells_along(double extent, double step) { return extent > 0 ? extent / step : 0; }

// A cylinder's rim height, half opening angle and angular step for its chord b, radius R and
// arc step dy.
struct Arc {
  double zedge, phimax, dphi;
};
Arc arc_of(double b, double R, double dy) {
  Arc c;
  c.zedge = R - std::sqrt(R * R - (b / 2) * (b / 2));
  c.phimax = std::atan((b / 2) / (R - c.zedge));
  c.dphi = std::asin(dy / R);
  return c;
}

// The most cells along one extent of the geometry (argument 2) for the sampling (argument 3).
double most_cells_along(const Plugin& p, const Arg& geometry, const Arg& sampling) {
  const double dx = sampling.re[0], dy = sampling.re[1];
  switch (p.family) {
    case Family::Rect:
    case Family::RectF:
      return std::max(cells_along(geometry.re[0], dx), cells_along(geometry.re[1], dy));
    case Family::Disc:
    case Family::DiscF:
    case Family::SphereF:
    case Family::SphereD:
      return std::max(cells_along(2 * geometry.re[0], dx), cells_along(2 * geometry.re[0], dy));
    case Family::CylindF:
    case Family::CylindD: {
      // Along a, and the angular steps across the opening; a step of 0 would never get on.
      const Arc c = arc_of(geometry.re[1], geometry.re[2], dy);
      if (c.dphi == 0) return INFINITY;
      return std::max(cells_along(geometry.re[0], dx), cells_along(2 * c.phimax, c.dphi));
    }
    default:
      return cells_along(geometry.re[0], dx);
  }
}

// The cells of one point, rows included (a disc holds about pi R^2 / (dx dy) cells).
double cells_per_point(const Plugin& p, const Input& x) {
  const double g = x.args[1].re[0], dx = x.args[2].re[0], dy = x.args[2].re[1];
  switch (p.family) {
    case Family::Rect:
    case Family::RectF:
      return (cells_along(g, dx) + 1) * (cells_along(x.args[1].re[1], dy) + 1);
    case Family::Disc:
    case Family::DiscF:
    case Family::SphereF:
    case Family::SphereD:
      return g > 0 ? M_PI * g * g / (dx * dy) + 2 * g / dy + 1 : 1;
    case Family::CylindF:
    case Family::CylindD: {
      // The rows lie dphi apart across 2 phimax (none when either is NaN).
      const Arc c = arc_of(x.args[1].re[1], x.args[1].re[2], dy);
      const double rows = c.dphi > 0 && c.phimax > 0 ? 2 * c.phimax / c.dphi + 1 : 1;
      return rows * (cells_along(g, dx) + 1);
    }
    default:
      return cells_along(g, dx) + 1;
  }
}

enum class Level { Stop, Warn, Ignore, Unknown };
enum class Window { Off, Triangle, Gauss, Raised, Simply, Clamped, Unknown };

struct Verdict {
  enum { Valid, Invalid, Unsure } kind = Valid;
  std::string message;  // the exact text expected, when known
  Level level = Level::Stop;
  int focus = 0;  // the focusing method, index into kMethods (-1: a text with a NUL)
  Window window = Window::Unknown;
  std::int64_t samples = 0;  // the window length
};

const char kPointsMsg[] = "Argument 1 must be a (number of observation points) x 3 matrix!";
const char kDelayMsg[] =
    "Argument 4 must be a scalar or a vector with a length equal to the number of observation "
    "points!";

int index_of(const std::vector<std::string>& words, const std::string& s) {
  for (std::size_t k = 0; k < words.size(); ++k)
    if (words[k] == s) return static_cast<int>(k);
  return -1;
}

Verdict judge(const Input& x) {
  Verdict v;
  const Plugin& p = *x.plugin;
  const std::size_t nrhs = x.args.size();
  if (nrhs != p.required() && !(p.optional_level() && nrhs == p.args.size())) {
    v.kind = Verdict::Invalid;
    v.message = p.in_msg;
    return v;
  }
  if (x.nlhs > p.max_out) {
    v.kind = Verdict::Invalid;
    v.message = p.out_msg;
    return v;
  }
  // Once a test's outcome is left open, the text of a later failing one is not known.
  bool unsure = false;
  const auto fail = [&](const std::string& exact) {
    v.kind = Verdict::Invalid;
    if (!unsure) v.message = exact;
    return v;
  };
  const std::vector<Arg>& a = x.args;
  std::size_t no = 0;
  for (std::size_t k = 0; k < nrhs; ++k) {
    const Arg& arg = a[k];
    const Pos role = p.args[k];
    const std::string n = "Argument " + std::to_string(k + 1);
    if (!text_position(role) && !arg.full_double()) return fail(n + " must be a double matrix!");
    if (text_position(role) && !arg.is_char()) return fail(n + " must be a string");
    // A text with a NUL in it: what it matches is left open.
    const bool nul = text_position(role) && arg.text.find('\0') != std::string::npos;
    if (nul) unsure = true;
    switch (role) {
      case Pos::Points:
        if (arg.cols() != 3) return fail(kPointsMsg);
        no = arg.rows();
        break;
      case Pos::Sides:
        if (!arg.vector_of(2)) return fail(p.shape_msg);
        if (!std::isfinite(arg.re[0]) || !std::isfinite(arg.re[1])) return fail(p.finite_msg);
        break;
      case Pos::Radius:
        if (!arg.vector_of(1)) return fail(p.shape_msg);
        if (!std::isfinite(arg.re[0] * arg.re[0])) return fail(p.finite_msg);
        break;
      case Pos::Length:
        if (!arg.vector_of(1)) return fail(p.shape_msg);
        if (!std::isfinite(arg.re[0])) return fail(p.finite_msg);
        break;
      case Pos::Cap:
        // R^2 is taken in the rows' half-widths.
        if (!arg.vector_of(2)) return fail(p.shape_msg);
        if (!std::isfinite(arg.re[0] * arg.re[0]) || !std::isfinite(arg.re[1]))
          return fail(p.finite_msg);
        break;
      case Pos::Cylinder:
        if (!arg.vector_of(3)) return fail(p.shape_msg);
        if (!std::isfinite(arg.re[0]) || !std::isfinite(arg.re[1]) || !std::isfinite(arg.re[2]))
          return fail(p.finite_msg);
        break;
      case Pos::Sampling: {
        if (!arg.vector_of(4)) return fail(n + " must be a vector of length 4!");
        const auto side = [](double d) { return d > 0 && std::isfinite(d); };
        if (p.family == Family::Line) {
          if (!side(arg.re[0])) return fail(n + " must hold a positive finite cell size dx!");
        } else if (!side(arg.re[0]) || !side(arg.re[1])) {
          return fail(n + " must hold positive finite cell sizes dx and dy!");
        }
        // About 2^50 cells along an extent or more are refused; near that bound either outcome
        // is fine.
        const double most = most_cells_along(p, a[1], arg);
        if (most > 0x1p52) return fail(p.too_fine_msg);
        if (most > 0x1p48) unsure = true;
        break;
      }
      case Pos::Delay:
        if (arg.count() != 1 && arg.count() != no) return fail(kDelayMsg);
        break;
      case Pos::Material:
        if (!arg.vector_of(3)) return fail(n + " must be a vector of length 3!");
        break;
      case Pos::Method:
        v.focus = nul ? -1 : index_of(kMethods, arg.text);
        if (v.focus < 0 && !nul) return fail("Unknown focusing method!");
        break;
      case Pos::Focal:
        if (!arg.vector_of(1)) return fail(n + " must be a scalar!");
        break;
      case Pos::Cpus:
        if (!arg.vector_of(1)) return fail(n + " must be a scalar!");
        if (!(arg.re[0] >= 1))
          return fail(n + " must be larger or equal to 1 (min number of CPUs)!");
        break;
      case Pos::Level: {
        static const Level levels[] = {Level::Stop, Level::Warn, Level::Ignore};
        const int l = nul ? -1 : index_of(kLevels, arg.text);
        if (l < 0 && !nul) return fail(p.level_msg);
        v.level = nul ? Level::Unknown : levels[l];
        break;
      }
      case Pos::Window: {
        if (arg.text == "ud") return fail(" 'ud'- (user defined) meaningless for this function!");
        const int w = nul ? -1 : index_of(kWindows, arg.text);
        if (w < 0 && !nul) return fail("Unknown apodization level!");
        v.window = nul ? Window::Unknown : static_cast<Window>(w);
        break;
      }
      case Pos::Samples: {
        if (!arg.vector_of(1)) return fail(n + " must be a scalar!");
        const double t = std::isnan(arg.re[0]) ? 0.0 : std::trunc(arg.re[0]);
        if (t < 0) return fail(n + " must be a positive integer!");
        if (t > kMaxWindow) return fail(n + " must be at most 16777216 (window samples)!");
        v.samples = static_cast<std::int64_t>(t);
        break;
      }
      case Pos::Param:
        if (!arg.vector_of(1)) return fail(n + " must be a scalar!");
        break;
      case Pos::Extra:
        break;
    }
  }
  // A cylinder's chord above its diameter is refused once every argument has passed, and only
  // when there is a point to compute.
  if (p.cylinder() && no > 0 && a[1].re[1] > 2 * a[1].re[2]) return fail(p.chord_msg);
  if (unsure) v.kind = Verdict::Unsure;
  return v;
}

// --- The watchdog: asks for an interrupt when a call runs past its time.

class Watchdog {
 public:
  Watchdog() : thread_([this] { run(); }) { thread_.detach(); }

  void arm() {
    std::lock_guard<std::mutex> hold(lock_);
    deadline_ = std::chrono::steady_clock::now() + kWatchdog;
    fired_ = false;
    armed_ = true;
    ++generation_;
    wake_.notify_all();
  }
  // Returns whether the interrupt was asked for; none is asked for after this returns.
  bool disarm() {
    std::lock_guard<std::mutex> hold(lock_);
    armed_ = false;
    wake_.notify_all();
    return fired_;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return armed_; });
      const std::uint64_t g = generation_;
      if (wake_.wait_until(hold, deadline_, [&] { return !armed_ || generation_ != g; })) continue;
      standalone::request_interrupt();
      fired_ = true;
      armed_ = false;
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  bool armed_ = false;
  bool fired_ = false;
  std::uint64_t generation_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

Watchdog& watchdog() {
  static Watchdog* w = new Watchdog;  // lives as long as the process
  return *w;
}

struct Outcome {
  standalone::Call call;
  bool interrupt_asked = false;
};

std::string escaped(const std::string& s, std::size_t most = 80) {
  std::string e;
  for (std::size_t i = 0; i < s.size() && i < most; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      e.push_back(static_cast<char>(c));
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      e += b;
    }
  }
  if (s.size() > most) e += "...(" + std::to_string(s.size()) + " chars)";
  return e;
}

void trace_call(const std::string& name, int nlhs, const std::vector<const Arg*>& args) {
  std::fprintf(stderr, "call %s nlhs=%d nrhs=%zu\n", name.c_str(), nlhs, args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Arg& a = *args[i];
    std::string dims;
    for (mwSize d : a.dims) dims += (dims.empty() ? "" : "x") + std::to_string(d);
    std::fprintf(stderr, "  arg %zu: %s %s", i + 1, kind_name(a.kind), dims.c_str());
    if (a.kind == Kind::Text) std::fprintf(stderr, " \"%s\"", escaped(a.text).c_str());
    for (std::size_t j = 0; j < a.re.size() && j < 8; ++j) std::fprintf(stderr, " %.17g", a.re[j]);
    if (a.re.size() > 8) std::fprintf(stderr, " ...");
    std::fprintf(stderr, "\n");
  }
}

Outcome run(const std::string& name, int nlhs, const std::vector<const Arg*>& args) {
  std::vector<const mxArray*> inputs;
  for (const Arg* a : args) inputs.push_back(a->array.get());
  if (trace_enabled()) trace_call(name, nlhs, args);
  if (standalone::interrupt_pending()) broken("an interrupt is pending before the call");
  Outcome o;
  watchdog().arm();
  try {
    o.call = standalone::call(name, nlhs, inputs);
  } catch (const std::exception& e) {
    watchdog().disarm();
    broken(std::string("the call threw ") + e.what());
  }
  o.interrupt_asked = watchdog().disarm();
  const bool pending = standalone::interrupt_pending();
  if (pending) vemba::host_interrupt_clear();  // asked for too late, or before the guard
  const bool ctrl_c = o.call.failed && o.call.error == kCtrlC;
  if (!o.interrupt_asked && (pending || ctrl_c)) broken("an interrupt nobody asked for");
  if (ctrl_c && pending) broken("the call reported the interrupt but left the flag set");
  if (o.interrupt_asked && !pending && !ctrl_c)
    broken("the call took the interrupt request without reporting it");
  if (trace_enabled()) {
    std::fprintf(stderr, "  -> %s%s%s%s, console %zu chars: %s\n",
                 o.call.failed ? "failed \"" : "ok", escaped(o.call.error).c_str(),
                 o.call.failed ? "\"" : "", o.interrupt_asked ? " (interrupt asked)" : "",
                 o.call.console.size(), escaped(o.call.console, 160).c_str());
    if (!o.call.failed && o.call.out[0])
      std::fprintf(stderr, "  -> out[0] %zu x %zu\n", mxGetM(o.call.out[0].get()),
                   mxGetN(o.call.out[0].get()));
    if (!o.call.failed && nlhs == 2 && o.call.out[1])
      std::fprintf(stderr, "  -> out[1] = %g\n", mxGetPr(o.call.out[1].get())[0]);
  }
  return o;
}

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < s.size()) {
    const std::size_t end = s.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(s.substr(start));
      break;
    }
    lines.push_back(s.substr(start, end - start + 1));
    start = end + 1;
  }
  return lines;
}

bool out_of_bounds_line(const std::string& line) {
  int n = 0;
  if (std::sscanf(line.c_str(), "SIR out of bounds (offset = %d samples)", &n) != 1) return false;
  return n != 0 && line == "SIR out of bounds (offset = " + std::to_string(n) + " samples)\n";
}

bool bail_out_line(const std::string& line, std::size_t no) {
  int i = 0, j = 0;
  if (std::sscanf(line.c_str(), "Thread for observation points %d -> %d", &i, &j) != 2)
    return false;
  return i >= 1 && i <= j && static_cast<std::size_t>(j) <= no &&
         line == "Thread for observation points " + std::to_string(i) + " -> " + std::to_string(j) +
                     " bailing out!\n";
}

// What a call of any entry keeps: its output slots, an error text of a line or two and only with
// a failure, and no outputs after a failure; with invalid arguments, a failure with their text.
void check_common(const Input& x, const Verdict& v, const standalone::Call& c) {
  const std::size_t slots = static_cast<std::size_t>(std::max(x.nlhs, 1));
  if (c.out.size() != slots) broken("the host returned another number of output slots");
  const std::size_t newlines =
      static_cast<std::size_t>(std::count(c.error.begin(), c.error.end(), '\n'));
  if (c.error.size() > 200 || newlines > 2) broken("an error text longer than a line or two");
  if (!c.failed && !c.error.empty()) broken("an error text without a failure");
  if (c.failed) {
    for (const Array& a : c.out)
      if (a) broken("a failed call left an output");
  }
  if (v.kind != Verdict::Invalid) return;
  if (!c.failed) broken("a call with invalid arguments succeeded");
  if (c.error.empty() || c.error == kCtrlC)
    broken("invalid arguments did not fail with their message");
  if (!v.message.empty() && c.error != v.message)
    broken("expected the error \"" + escaped(v.message) + "\", got \"" + escaped(c.error) + "\"");
  if (!c.console.empty()) broken("an argument error printed to the console");
}

// What every SIR call keeps, whatever its arguments.
void check_call(const Input& x, const Verdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  check_common(x, v, c);
  if (v.kind == Verdict::Invalid) return;
  const bool parallel = x.plugin->threaded();
  const bool ctrl_c = c.failed && c.error == kCtrlC;
  const std::vector<std::string> lines = lines_of(c.console);
  const std::size_t no = x.args[0].rows();

  if (v.kind == Verdict::Valid) {
    if (c.failed && !ctrl_c) {
      if (!c.error.empty()) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
      if (v.level != Level::Stop) broken("a stop without the stop level");
      if (lines.empty()) broken("a stop without its out-of-bounds line");
      if (!parallel && lines.size() != 1) broken("a serial stop printed more than one line");
      for (const std::string& l : lines)
        if (!out_of_bounds_line(l)) broken("a stop printed \"" + escaped(l) + "\"");
    }
    if (ctrl_c)
      for (const std::string& l : lines)
        if (!out_of_bounds_line(l) && !(parallel && bail_out_line(l, no)))
          broken("an interrupted call printed \"" + escaped(l) + "\"");
  }
  if (c.failed) return;

  // A successful call: the SIR matrix, nt x no, and the error value when asked for.
  const mxArray* h = c.out[0].get();
  if (!h) broken("a successful call without its SIR matrix");
  if (!mxIsDouble(h) || mxIsComplex(h) || mxIsSparse(h) || mxGetNumberOfDimensions(h) != 2)
    broken("the SIR matrix is no real double matrix");
  const std::int64_t nt = expected_rows(x.args[2].re[3]);
  if (static_cast<std::int64_t>(mxGetM(h)) != nt || mxGetN(h) != no)
    broken("the SIR matrix is " + std::to_string(mxGetM(h)) + " x " + std::to_string(mxGetN(h)) +
           ", not " + std::to_string(nt) + " x " + std::to_string(no));
  double err = 0;
  if (x.nlhs == 2) {
    const mxArray* e = c.out[1].get();
    if (!e || !mxIsDouble(e) || mxIsComplex(e) || mxGetM(e) != 1 || mxGetN(e) != 1)
      broken("the error value is no 1 x 1 double");
    err = mxGetPr(e)[0];
    if (err != 0 && err != -2 && err != -3) broken("the error value is " + std::to_string(err));
  } else if (c.out.size() > 1) {
    broken("an error value nobody asked for");
  }
  switch (v.level) {
    case Level::Stop:
      if (err != 0) broken("an error value at the stop level");
      if (!c.console.empty()) broken("a successful stop-level call printed something");
      break;
    case Level::Ignore:
      if (err == -2) broken("the warn value at the ignore level");
      if (!c.console.empty()) broken("the ignore level printed something");
      break;
    case Level::Warn:
      if (err == -3) broken("the ignore value at the warn level");
      for (const std::string& l : lines)
        if (!out_of_bounds_line(l)) broken("the warn level printed \"" + escaped(l) + "\"");
      if (x.nlhs == 2 && (err == -2) != !lines.empty())
        broken("the warn value and the printed lines disagree");
      break;
    case Level::Unknown:
      break;
  }
}

bool same_bits_or_nan(double p, double q) {
  return std::memcmp(&p, &q, sizeof p) == 0 || (std::isnan(p) && std::isnan(q));
}

// --- vemba_apodwin.

// Weight i of n as the help text writes it, at x_i = (0.5 - i/n) * 2.
double window_weight(Window w, std::int64_t i, std::int64_t n, double p) {
  const double x = (0.5 - static_cast<double>(i) / static_cast<double>(n)) * 2;
  switch (w) {
    case Window::Triangle:
      return 1 - std::fabs(x);
    case Window::Gauss:
      return std::exp(-(p * (x * x)));
    case Window::Raised:
      return std::cos(M_PI * std::fabs(x)) + p;
    case Window::Simply:
      return 1 - x * x;
    case Window::Clamped:
      return (1 - x * x) * (1 - std::fabs(x));
    default:
      return 0;
  }
}

// A window call: nothing printed, valid arguments never refused, an n x 1 column of the formula's
// bits ("off" all zeros).
void check_window(const Input& x, const Verdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  check_common(x, v, c);
  if (!c.console.empty()) broken("vemba_apodwin printed \"" + escaped(c.console) + "\"");
  if (v.kind == Verdict::Invalid) return;
  if (c.failed) {
    if (v.kind == Verdict::Valid) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
    return;
  }
  const mxArray* w = c.out[0].get();
  if (!w) broken("a successful call without its window");
  if (!mxIsDouble(w) || mxIsComplex(w) || mxIsSparse(w) || mxGetNumberOfDimensions(w) != 2)
    broken("the window is no real double matrix");
  if (static_cast<std::int64_t>(mxGetM(w)) != v.samples || mxGetN(w) != 1)
    broken("the window is " + std::to_string(mxGetM(w)) + " x " + std::to_string(mxGetN(w)) +
           ", not " + std::to_string(v.samples) + " x 1");
  if (v.kind != Verdict::Valid) return;
  const double p = x.args[2].re[0];
  const double* got = mxGetPr(w);
  for (std::int64_t i = 0; i < v.samples; ++i) {
    const double expected = window_weight(v.window, i, v.samples, p);
    if (!same_bits_or_nan(got[i], expected))
      broken("weight " + std::to_string(i) + " of " + std::to_string(v.samples) + " is " +
             std::to_string(got[i]) + ", the formula gives " + std::to_string(expected));
  }
}

// --- The serial and threaded entries on the same arguments.

bool same_outputs(const standalone::Call& a, const standalone::Call& b) {
  if (a.out.size() != b.out.size()) return false;
  for (std::size_t k = 0; k < a.out.size(); ++k) {
    const mxArray* p = a.out[k].get();
    const mxArray* q = b.out[k].get();
    if (!p || !q) {
      if (p != q) return false;
      continue;
    }
    if (mxGetM(p) != mxGetM(q) || mxGetN(p) != mxGetN(q)) return false;
    const std::size_t n = mxGetM(p) * mxGetN(p);
    if (n > 0 && std::memcmp(mxGetPr(p), mxGetPr(q), n * sizeof(double)) != 0) return false;
  }
  return true;
}

// The same arguments at the ignore level give the same matrix, and the error value -3 exactly
// when a cell fell out of bounds: never after a successful stop-level call, and after a warn-level
// call when it printed.
void ignore_check(const Input& x, const Verdict& v, const standalone::Call& c) {
  const Plugin& p = *x.plugin;
  std::vector<const Arg*> args;
  for (std::size_t k = 0; k < p.required(); ++k) args.push_back(&x.args[k]);
  const Arg ignore = text_arg("ignore");
  args.push_back(&ignore);
  const Outcome o = run(p.name, 2, args);
  const standalone::Call& d = o.call;
  if (d.failed && d.error == kCtrlC) return;
  if (d.failed) broken("the ignore level failed: \"" + escaped(d.error) + "\"");
  if (!d.console.empty()) broken("the ignore level printed something");
  const mxArray* h = c.out[0].get();
  const mxArray* g = d.out[0].get();
  const std::size_t n = mxGetM(h) * mxGetN(h);
  if (!g || mxGetM(g) != mxGetM(h) || mxGetN(g) != mxGetN(h) ||
      (n > 0 && std::memcmp(mxGetPr(h), mxGetPr(g), n * sizeof(double)) != 0))
    broken("the ignore level gives other bits");
  const double err = d.out[1] ? mxGetPr(d.out[1].get())[0] : 1;
  const bool dropped = v.level == Level::Warn && !c.console.empty();
  if (err != (dropped ? -3 : 0)) broken("the ignore level's error value is " + std::to_string(err));
}

void twin_check(const Input& x, const Verdict& v, const Outcome& first) {
  const standalone::Call& c = first.call;
  if (c.failed && c.error == kCtrlC) return;
  const Plugin& p = *x.plugin;
  const Plugin& q = plugin_named(p.twin);
  // The twin's arguments: the CPU count dropped, or inserted where the threaded twin takes it.
  const Arg cpus = scalar_arg(x.twin_cpus);
  const int drop = p.cpus_at(), insert = q.cpus_at();
  std::vector<const Arg*> args;
  for (std::size_t k = 0; k <= x.args.size(); ++k) {
    if (static_cast<int>(k) == insert) args.push_back(&cpus);
    if (k < x.args.size() && static_cast<int>(k) != drop) args.push_back(&x.args[k]);
  }
  const Outcome other = run(q.name, x.nlhs, args);
  Input as_other;
  as_other.plugin = &q;
  as_other.nlhs = x.nlhs;
  for (const Arg* a : args) as_other.args.push_back(a->description());
  check_call(as_other, judge(as_other), other);
  const standalone::Call& d = other.call;
  if (d.failed && d.error == kCtrlC) return;
  const std::string pair = std::string(p.name) + " and " + q.name;
  if (c.failed != d.failed) broken(pair + " disagree on failing");
  if (c.failed) {
    if (c.error != d.error) broken(pair + " fail with different texts");
    return;
  }
  if (!same_outputs(c, d)) broken(pair + " give different bits");
  if (v.level == Level::Warn) {
    std::vector<std::string> l = lines_of(c.console), m = lines_of(d.console);
    std::sort(l.begin(), l.end());
    std::sort(m.begin(), m.end());
    if (l != m) broken(pair + " warn about different cells");
  }
  if (v.level == Level::Stop || v.level == Level::Warn) ignore_check(x, v, c);
}

// --- The lossless model computed here, cell by cell, as the help texts state it.

// The 32-bit sample count the plug-ins use for the bounds (may be negative).
std::int64_t count_of(double nt) {
  if (std::isnan(nt)) return 0;
  return std::min(std::max(std::trunc(nt), -2147483648.0), 2147483647.0);
}

// How far a rounded sample lies outside 0 .. nt - 1: NaN and values beyond the 32-bit range count
// as the range's ends; the result is saturated to the 32-bit range.
std::int64_t offset_of(double t, std::int64_t nt) {
  std::int64_t it;
  if (std::isnan(t) || t <= -2147483648.0)
    it = -2147483648LL;
  else if (t >= 2147483647.0)
    it = 2147483647LL;
  else
    it = static_cast<std::int64_t>(t);
  const std::int64_t offset = it < 0 ? it : it - nt + 1;
  return std::min<std::int64_t>(std::max<std::int64_t>(offset, -2147483648LL), 2147483647LL);
}

// Calls cell(xs, ys) for every cell centre of the family's surface, in order, with g the
// geometry (argument 2).
template <class Cell>
void for_each_cell(Family family, const std::vector<double>& g, double dx, double dy, Cell&& cell) {
  switch (family) {
    case Family::Rect: {
      // Rows from -b/2 + dy/2 while <= b/2, cells from -a/2 + dx/2 while <= a/2, by addition.
      const double a = g[0], b = g[1];
      for (double ys = -b / 2 + dy / 2; ys <= b / 2; ys += dy)
        for (double xs = -a / 2 + dx / 2; xs <= a / 2; xs += dx) cell(xs, ys);
      break;
    }
    case Family::Disc:
    case Family::DiscF: {
      // Rows from -R + dy/2 while <= R; the row at ys from -xl + dx/2 while <= xl,
      // xl = sqrt(R^2 - ys^2); by addition.
      const double R = g[0];
      for (double ys = -R + dy / 2; ys <= R; ys += dy) {
        const double xl = std::sqrt(R * R - ys * ys);
        for (double xs = -xl + dx / 2; xs <= xl; xs += dx) cell(xs, ys);
      }
      break;
    }
    case Family::Line: {
      // One row at y = 0, segments from -a/2 + dx/2 while <= a/2, by addition.
      const double a = g[0];
      for (double xs = -a / 2 + dx / 2; xs <= a / 2; xs += dx) cell(xs, 0.0);
      break;
    }
    case Family::RectF: {
      // Centres from counters: ys = (j * dy - b/2) + dy/2, xs = (i * dx - a/2) + dx/2.
      const double a = g[0], b = g[1];
      for (double j = 0;; ++j) {
        const double ys = (j * dy - b / 2) + dy / 2;
        if (!(ys <= b / 2)) break;
        for (double i = 0;; ++i) {
          const double xs = (i * dx - a / 2) + dx / 2;
          if (!(xs <= a / 2)) break;
          cell(xs, ys);
        }
      }
      break;
    }
    default:
      break;
  }
}

// Calls cell(r, n) for every cell of a curved surface, in order, for the point (xo, yo, zo): r is
// the cell's distance and n its area (cap) or its strength R * dx * dphi (cylinder) times v, or 0
// times v when the cell is hidden; g is the geometry (argument 2).
template <class Cell>
void for_each_curved_cell(Family family, const std::vector<double>& g, double dx, double dy,
                          double v, double xo, double yo, double zo, Cell&& cell) {
  const bool up = family == Family::SphereF || family == Family::CylindF;
  if (family == Family::SphereF || family == Family::SphereD) {
    // The disc's loops over the first corners (x, y) of the cells; each lifted onto the sphere of
    // radius Rc, its area from the heights of its four corners.
    const double R = g[0], Rc = g[1];
    const double zrim = Rc - std::sqrt(Rc * Rc - R * R);
    const auto z_at = [Rc, up](double x, double y) {
      const double sag = Rc - std::sqrt(Rc * Rc - x * x - y * y);
      return up ? sag : -sag;
    };
    for (double y = -R + dy / 2; y <= R; y += dy) {
      const double xlim = std::sqrt(R * R - y * y);
      for (double x = -xlim + dx / 2; x <= xlim; x += dx) {
        const double z00 = z_at(x, y), z10 = z_at(x + dx, y), z01 = z_at(x, y + dy),
                     z11 = z_at(x + dx, y + dy);
        const double r =
            std::sqrt((xo - x) * (xo - x) + (yo - y) * (yo - y) + (zo - z00) * (zo - z00));
        const double ey1 = std::sqrt((z11 - z10) * (z11 - z10) + dy * dy);
        const double ex1 = std::sqrt((z11 - z01) * (z11 - z01) + dx * dx);
        const double ey0 = std::sqrt((z01 - z00) * (z01 - z00) + dy * dy);
        const double ex0 = std::sqrt((z10 - z00) * (z10 - z00) + dx * dx);
        double A = 0.5 * ey1 * ex1 + 0.5 * ey0 * ex0;
        if (up) {
          // Against the inward normal; below the rim, a point farther from the axis than the
          // sphere at its depth sees nothing (with no rim, R above Rcurv, only the facing counts).
          const double c = -((xo - x) * x + (yo - y) * y + (z00 - Rc) * (zo - z00)) / (Rc * r);
          if (c < 0 || (zo <= zrim && std::sqrt(xo * xo + yo * yo) > std::sqrt((2 * Rc - zo) * zo)))
            A = 0;
        } else {
          const double c = ((xo - x) * x + (yo - y) * y + (z00 + Rc) * (zo - z00)) / (Rc * r);
          if (c < 0) A = 0;
        }
        cell(r, A * v);
      }
    }
    return;
  }
  // Rows at the angles phi = -phimax + dphi/2, then phi + dphi while phi <= phimax, each at
  // y = R sin(phi) and its height; the cells along x as the rectangle's.
  const double a = g[0], b = g[1], R = g[2];
  const Arc arc = arc_of(b, R, dy);
  for (double phi = -arc.phimax + arc.dphi / 2; phi <= arc.phimax; phi += arc.dphi) {
    const double y = R * std::sin(phi);
    const double z = up ? R - std::sqrt(R * R - y * y) : -(R - std::sqrt(R * R - y * y));
    for (double x = -a / 2 + dx / 2; x <= a / 2; x += dx) {
      const double r = std::sqrt((yo - y) * (yo - y) + (xo - x) * (xo - x) + (zo - z) * (zo - z));
      double w = 1;
      if (up) {
        const double c = -((xo - x) * x + (yo - y) * y + (z - R) * (zo - z)) / (r * R);
        if (c < 0 ||
            (zo <= arc.zedge && std::sqrt(xo * xo + yo * yo) > std::sqrt((2 * R - zo) * zo)))
          w = 0;
      } else {
        const double c = ((xo - x) * x + (yo - y) * y + (z + R) * (zo - z)) / (r * R);
        if (c < 0) w = 0;
      }
      cell(r, ((R * dx * arc.dphi) * v) * w);
    }
  }
}

// The focusing delay (us) of the cell at (xs, ys) for the method (index into kMethods), with the
// reference lengths A, B and D.
double focusing_delay(int method, double F, double xs, double ys, double A, double B, double D,
                      double cp) {
  switch (method) {
    case 1:  // x
      return (std::sqrt(A * A + F * F) - std::sqrt(xs * xs + F * F)) * 1000 / cp;
    case 2:  // y
      return (std::sqrt(B * B + F * F) - std::sqrt(ys * ys + F * F)) * 1000 / cp;
    case 3:  // xy
      return (std::sqrt(D * D + F * F) - std::sqrt(xs * xs + ys * ys + F * F)) * 1000 / cp;
    case 4:  // x+y
      return (std::sqrt(D * D + F * F) -
              (std::sqrt(xs * xs + F * F) + std::sqrt(ys * ys + F * F))) *
             1000 / cp;
    default:  // off
      return 0;
  }
}

struct Model {
  std::vector<double> h;              // nt x no, column-major
  std::vector<std::int64_t> offsets;  // of every cell out of bounds, in point and cell order
};

Model lossless_model(const Input& x, const Verdict& verdict) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const double* pts = a[0].re.data();
  const std::vector<double>& g = a[1].re;
  const double dx = a[2].re[0], dy = a[2].re[1], dt = a[2].re[2];
  const std::int64_t nt = count_of(a[2].re[3]);
  const std::size_t rows = static_cast<std::size_t>(std::max<std::int64_t>(nt, 0));
  const double v = a[4].re[0], cp = a[4].re[1];
  const bool focused = p.focused();
  const int method = focused ? verdict.focus : 0;
  const double F = focused ? a[6].re[0] : 0;
  // The reference lengths: a, b and sqrt(a^2 + b^2) for the rectangle, R, R and R for the disc.
  double A = g[0], B = g[0], D = g[0];
  if (p.family == Family::RectF) {
    B = g[1];
    D = std::sqrt(g[0] * g[0] + g[1] * g[1]);
  }
  const double pi = M_PI;
  Model m;
  m.h.assign(rows * no, 0.0);
  for (std::size_t i = 0; i < no; ++i) {
    const double px = pts[i], py = pts[no + i], pz = pts[2 * no + i];
    const double delay = a[3].count() == 1 ? a[3].re[0] : a[3].re[i];
    double* h = m.h.data() + i * rows;
    if (p.cap() || p.cylinder()) {
      for_each_curved_cell(p.family, g, dx, dy, v, px, py, pz, [&](double r, double n) {
        const double t = std::nearbyint((r * 1000 / cp - delay) / dt);
        const double amp = n / (2 * pi * r) / dt * 1000;
        if (t >= 0 && t < static_cast<double>(nt))
          h[static_cast<std::size_t>(t)] += amp;
        else
          m.offsets.push_back(offset_of(t, nt));
      });
      continue;
    }
    for_each_cell(p.family, g, dx, dy, [&](double xs, double ys) {
      // The focused pistons sum z^2 before (y - ys)^2.
      const double r = focused ? std::sqrt((px - xs) * (px - xs) + pz * pz + (py - ys) * (py - ys))
                               : std::sqrt((px - xs) * (px - xs) + (py - ys) * (py - ys) + pz * pz);
      double u = r * 1000 / cp - delay;
      if (method != 0) u = u + focusing_delay(method, F, xs, ys, A, B, D, cp);
      const double t = std::nearbyint(u / dt);
      const double amp = (dx * dy * v) / (2 * pi * r) / dt * 1000;
      if (t >= 0 && t < static_cast<double>(nt))
        h[static_cast<std::size_t>(t)] += amp;
      else
        m.offsets.push_back(offset_of(t, nt));
    });
  }
  return m;
}

std::vector<std::int64_t> printed_offsets(const std::string& console) {
  std::vector<std::int64_t> offsets;
  for (const std::string& l : lines_of(console)) {
    long long n = 0;
    if (std::sscanf(l.c_str(), "SIR out of bounds (offset = %lld samples)", &n) == 1)
      offsets.push_back(n);
  }
  return offsets;
}

// A lossless call against the model: the same matrix (NaN for NaN), the cells out of bounds
// reported in order (in some order when threaded), the stop level failing exactly when one is.
void model_check(const Input& x, const Verdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  if (c.failed && c.error == kCtrlC) return;
  const bool parallel = x.plugin->threaded();
  const Model m = lossless_model(x, v);
  if (v.level == Level::Stop) {
    if (c.failed != !m.offsets.empty()) broken("the stop level and the model disagree on failing");
    if (c.failed) {
      if (!parallel && printed_offsets(c.console) != std::vector<std::int64_t>{m.offsets[0]})
        broken("the stop reports another cell than the first one out of bounds");
      return;
    }
  }
  if (c.failed) return;  // checked elsewhere
  const mxArray* h = c.out[0].get();
  const std::size_t n = mxGetM(h) * mxGetN(h);
  if (n != m.h.size()) broken("the SIR matrix and the model differ in size");
  const double* got = mxGetPr(h);
  for (std::size_t k = 0; k < n; ++k)
    if (!same_bits_or_nan(got[k], m.h[k]))
      broken("sample " + std::to_string(k % std::max<std::size_t>(mxGetM(h), 1)) + " of point " +
             std::to_string(k / std::max<std::size_t>(mxGetM(h), 1)) + " is " +
             std::to_string(got[k]) + ", the model gives " + std::to_string(m.h[k]));
  if (v.level == Level::Warn) {
    std::vector<std::int64_t> printed = printed_offsets(c.console), expected = m.offsets;
    if (parallel) {
      std::sort(printed.begin(), printed.end());
      std::sort(expected.begin(), expected.end());
    }
    if (printed != expected) broken("the warnings are not those of the model's cells");
  }
  if (x.nlhs == 2) {
    const double err = mxGetPr(c.out[1].get())[0];
    const double expected = m.offsets.empty() ? 0 : v.level == Level::Warn ? -2 : -3;
    if (v.level != Level::Stop && err != expected)
      broken("the error value is " + std::to_string(err) + ", the model gives " +
             std::to_string(expected));
  }
}

// --- Bounds on the work of one call.

bool too_costly(const Input& x) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  if (p.family == Family::Window) return false;  // bounded once judged
  if (a.size() < 3) return false;
  if (!a[0].full_double() || a[0].cols() != 3 || !a[2].full_double() || a[2].count() != 4)
    return false;
  const double no = static_cast<double>(a[0].rows());
  const double nt = static_cast<double>(expected_rows(a[2].re[3]));
  if (nt * no > kMaxSamples) return true;
  const int c = p.cpus_at();
  if (c >= 0 && static_cast<int>(a.size()) > c && a[c].full_double() && a[c].count() == 1) {
    const double cpus = a[c].re[0];
    if (cpus >= 1 && std::min(std::trunc(cpus), no) > kMaxThreads) return true;
  }
  // Each attenuated cell costs a transform of nt samples, and the interrupt flag is looked at
  // after each such cell: a call that is slow to end after its interrupt is a finding (-timeout).
  if (a.size() > 4 && a[4].full_double() && a[4].count() == 3 && a[4].re[2] != 0 &&
      nt > kAttenuatedBetweenPolls)
    return true;
  return false;
}

// Small enough to run twice more and to model: the cells of every point, with their pulses when
// attenuated.
bool twin_affordable(const Input& x) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const double no = static_cast<double>(a[0].rows());
  const double cells = no * cells_per_point(p, x);
  const double nt = static_cast<double>(expected_rows(a[2].re[3]));
  if (!(cells <= kTwinCells)) return false;
  if (a[4].re[2] != 0 && cells * std::max(nt, 1.0) > 1048576) return false;
  if (!p.threaded() && std::min(std::trunc(x.twin_cpus), no) > kMaxThreads) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const Input x = read_input(in);
  if (x.too_big || too_costly(x)) return 0;
  const Verdict v = judge(x);
  // A window is made whole before a call can end: valid ones are kept to the SIR matrix bound.
  if (v.kind != Verdict::Invalid && v.samples > kMaxSamples) return 0;
  std::vector<const Arg*> args;
  for (const Arg& a : x.args) args.push_back(&a);
  const Outcome o = run(x.plugin->name, x.nlhs, args);
  if (x.plugin->family == Family::Window) {
    check_window(x, v, o);
    return 0;
  }
  check_call(x, v, o);
  if (x.twin && v.kind == Verdict::Valid && twin_affordable(x)) {
    if (x.args[4].re[2] == 0) model_check(x, v, o);
    twin_check(x, v, o);
  }
  return 0;
}
