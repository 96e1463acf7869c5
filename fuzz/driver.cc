// libFuzzer target: every entry of the standalone host (the rectangular, circular, line and
// focused pistons, the spherical caps and the cylinders, vemba_apodwin, the arrays of
// rectangles, discs and cylinders and the annular array, serial and threaded, the closed-form
// pistons anrect, ancirc and anscirc, vemba_att, the delay-and-sum plug-ins bfsum and
// bfsum_arr, synthetic aperture focusing, synfoc and synfoc_p, the signal plug-ins mtconv,
// mtcopy, mtfftconv and mtsumfftconv, the cell model setting vemba_cellmodel, and the pulse-echo
// plug-ins vemba_txlaw, vemba_timewin, vemba_pressure, vemba_pulse_echo and vemba_pulse_echo_p)
// called with argument lists built from the fuzzer's bytes, checking what every call must keep.
//
// This is the driver: it reads the input, builds the arguments, runs the calls under a watchdog
// and holds what every SIR call is held to. Each family's entries of the table, its models and
// its own checks are in the file of its kind: single.cc (the single elements), arrays.cc (the
// arrays), analytic.cc (the closed forms and vemba_att), imaging.cc (bfsum, bfsum_arr, synfoc and
// synfoc_p), signal.cc (the signal plug-ins), model.cc (vemba_apodwin and vemba_cellmodel) and
// echo.cc (the pulse-echo plug-ins); exact.cc holds the SIR calls under the exact cell model;
// fuzz.h declares what they share.
//
// Input layout (bytes are read from the front; a missing byte reads as 0, and 0 everywhere picks
// the first, ordinary choice, so that an empty input is a valid one-point vembarect call):
//   h0         % 47: the entry, by its number in the table of plug-ins (0 vembarect,
//              1 vembarect_p, 2 vembacirc, 3 vembacirc_p, 4 vembaline, 5 vembaline_p,
//              6 vembarect_f, 7 vembarect_f_p, 8 vembacirc_f, 9 vembacirc_f_p, 10 vemba_apodwin,
//              11 vembasphere_f, 12 vembasphere_d, 13 vembasphere_f_p, 14 vembasphere_d_p,
//              15 vembacylind_f, 16 vembacylind_d, 17 vembacylind_f_p, 18 vembacylind_d_p,
//              19 vemba_arr_rect, 20 vemba_arr_rect_p, 21 vemba_arr_circ, 22 vemba_arr_circ_p,
//              23 vemba_arr_cylind_f, 24 vemba_arr_cylind_d, 25 vemba_arr_cylind_f_p,
//              26 vemba_arr_cylind_d_p, 27 vemba_arr_annu, 28 vemba_arr_annu_p, 29 anrect,
//              30 ancirc, 31 anscirc, 32 vemba_att, 33 bfsum, 34 bfsum_arr, 35 synfoc,
//              36 synfoc_p, 37 mtconv, 38 mtcopy, 39 mtfftconv, 40 mtsumfftconv,
//              41 vemba_cellmodel, 42 vemba_txlaw, 43 vemba_timewin, 44 vemba_pressure,
//              45 vemba_pulse_echo, 46 vemba_pulse_echo_p; the last eighteen were appended, so
//              that the bytes 0 .. 28, then 0 .. 32, 0 .. 34, 0 .. 36, 0 .. 40 and 0 .. 41, keep
//              their entry).
//   h1         bits 0-1: nlhs (0..3); bit 2: when the arguments are valid and the work small, also
//              run them through the twin entry (serial <-> threaded) and at the ignore level, and
//              compare; bits 3-4: argument count (0: without the error level, 1 and 3: with it,
//              2: the next byte % 10); bits 5-7: the CPU count given to the threaded twin of a
//              serial call that is compared (1, 2, 3, 4, 7, 16, 2.7, 1e9). anrect, ancirc,
//              anscirc and vemba_att have no twin, no error level and one output: bit 2 and the
//              CPU count are unused, and every count but 2 gives their one argument count. bfsum
//              and bfsum_arr have no twin either (bit 2 and the CPU count are unused) but an
//              optional error level. synfoc and synfoc_p are each other's twin (on that CPU
//              count) and have no error level: every count but 2 gives their one argument count.
//              The signal plug-ins are their own twin: bit 2 runs the call again on that CPU count
//              (an in-place target a fresh copy); bits 3-4 give the argument count: 0 the first
//              form (3, mtcopy's 5), 1 four (mtcopy five), 2 the count byte after the alias byte
//              % 8, 3 every argument (5, mtfftconv's 6). vemba_cellmodel has no twin: bit 2 is
//              unused, every count but 2 gives its one argument, and bits 5-7 choose the
//              environment the call starts from (VEMBA_CELL_MODEL unset, "point", "footprint",
//              "", "Footprint", "footprint ", "pointfootprint", "x"). The pulse-echo plug-ins
//              take optional trailing arguments: bits 3-4 give 0 the fewest (vemba_txlaw's and
//              vemba_pressure's 4, vemba_timewin's 6, vemba_pulse_echo's 13, its twin's 14), 1 one
//              more, 2 the next byte % (their most + 3), 3 every argument; bit 2 runs a valid
//              pulse-echo call of small work on other thread counts (that CPU count, 2 and 5),
//              serially, and under the footprint cell model, and compares.
//   alias      the signal plug-ins only: low nibble t, high nibble s, 1-based; when both name
//              arguments of the call and differ, argument t is passed as the very array of
//              argument s (a target that is a source, say).
//   arguments  one after another in the entry's order, each starting with its kind (% 11): 0 the
//              ordinary layout of its position (a double matrix, or a text for a focusing,
//              steering or apodization method or an error level), 1 a double matrix of any
//              dimensions, 2 complex, 3 single, 4 int32, 5 logical, 6 char, 7 cell, 8 struct,
//              9 sparse, 10 an option text. Dimensions and values follow (see read_arg); the
//              ordinary layout of an array's per-element arguments has one entry per element
//              (a "ud" delay vector when the method before it was "ud", else one focal distance)
//              unless a bit asks for the other count. Values come from a palette for the position
//              (a piston of a few mm, a radius, a line length, a cap's radius of curvature from
//              just above its radius to large ones, a cylinder's chord up to and just above its
//              diameter and a radius that is sometimes below dy, a few element centres 1 mm
//              apart on x or off the axis and out of the plane, element delays and steering
//              angles either way, weights, ascending radii or radii in any order, dx 0.1..2 mm,
//              dt 0.01..0.1 us, nt up to a few thousand, cp 1500, a focal distance, a window
//              length, an apodization parameter, a trapezoid count; the closed forms and
//              vemba_att take [dt nt], [v cp] and [cp alpha]; synfoc's B-scan has 0 to 4096
//              samples of 0 to 100 A-scans, its transducer positions (one row per A-scan) lie on
//              integers and halves over and under the points, or on a line along x from -15 to
//              15 mm at one y and z read once, its start times are one or one per A-scan, its
//              dt such that a point 30 mm deep is 100 to 4000 samples away, its apertures a few
//              mm, 0 and negative, and its points up to 20000, more than it orders at a time, on
//              rows of 31 along x), from a palette of awkward numbers (NaN, +-Inf, 1e300, 2^31,
//              2^53, tiny, -0, ...), as small numbers or as raw bytes. Texts are the
//              position's keywords, their mutants (letter case, a NUL
//              and bytes after it, padded or repeated to 39, 40, 55, 56 characters and more, a
//              blank before or after, a letter less or more), raw bytes, or the keyword of
//              another position. The signal plug-ins' positions: M x N signals (M from 0 to 1009
//              around mtconv's loop thresholds, 47/48, 159/160, blocks of 32, chunks of 1024; N
//              from 0 to 100), a kernel as a column, a row, a K x N matrix or one sample (K from 0
//              to 1100), M x N x L pages (L from 0 to 5, or two dimensions) and K x L page
//              kernels, the in-place target of exactly (M + K - 1) x N or a row or a column off
//              (or a text), the modes and wisdom texts (the latest text an FFT plug-in exported,
//              fakes that pass the format test, near misses), mtcopy's destination, its ranges (a
//              byte per element: first and last indexes, just beyond, 0, -0, fractions, NaN and
//              the awkward numbers) and a block of their counts or a row or a column off. The
//              pulse-echo plug-ins' positions: a few element centres (1 to 32, 1 mm apart on x
//              or off the axis and out of the plane z = 0, none, or []), the transmit laws and
//              their T rows of focal points, angles, virtual sources behind the array or element
//              numbers, the element shapes (the arrays' four and the single elements' line and
//              caps) and their geometries of a few cells to a few hundred at the palette's cell
//              sizes (a chord up to and just above 2R, negative and zero sizes), [dx dy dt],
//              N x T delays (T from 0 to 5, a row more, or []) and weights (one column per
//              transmit, one, a column more, or []), up to 64 scatterers and their amplitudes (or
//              []), [V CP ALPHA] and [V CP ALPHA RHO], wavelets of 0 to 1000 samples, windows
//              [T0 NT] (or []), the units, and vemba_pressure's SIR matrices of up to 257
//              samples by 7 columns, its [DT RHO] and [DT RHO CP], and its receiving SIRs of as
//              many columns, one, or one more.
//
// Every SIR call is held to what the help texts and the frame promise, and the target traps when
// it is not: a failed call leaves no outputs and an error text of a line or two; wrong argument
// counts, too many outputs, non-double arguments, arguments of the wrong shape, geometry that is
// not finite, cells too small for the geometry (for an array, an element's cells counted from the
// origin), unknown focusing, steering and apodization methods and unknown error levels fail with
// their exact texts (each array's own variants), a "ud" delay or weight vector of another length
// than the elements with its text (the delays' after their line on the console, the only
// argument error that prints), and a cylinder whose chord b exceeds its diameter 2R fails with its
// geometry text after every argument test when there is at least one point (and, in an array, one
// element); valid arguments never fail but by a stop (an empty error after its out-of-bounds
// line) or an interrupt; a successful call gives an nt x no real double matrix and, for
// nlhs = 2, an error value in {0, -2, -3} that agrees with the level and with what was printed;
// an interrupt is reported exactly when it was asked for and taken. On the compared inputs, the
// serial and the threaded twin (any CPU count) both succeed or both fail, with the same bits and
// the same warnings, the ignore level gives the same matrix, and a lossless call gives the bits
// and the warnings of the model computed here cell by cell for its family (single.cc, arrays.cc).
// Under the footprint cell model the same lossless call at the ignore level succeeds, and where
// neither model dropped a cell each column adds up to the point model's column to 1e-9 of its
// magnitudes (but for the annular array's moved discs). Under the exact cell model it is held to
// the closed forms' bounds and whole integrals, or to the footprint model's bits where the
// surface has no exact form (exact.cc). What the other families are held to is at the top of
// their files (the pulse-echo plug-ins' bounds on their calls too).
//
// Each call is bounded: inputs whose SIR matrix or window would exceed 2^22 samples, that would
// start more than 128 threads, or whose attenuated pulses exceed 2^21 samples (one pulse is made
// between two looks at the interrupt flag) are skipped, and so are array calls with points whose
// elements' columns (cleared and added for every element of a point, also after an interrupt,
// as a row of cells is visited) exceed 2^26 samples per point, or whose annular columns exceed
// 2^25 doubles over the driver's copies; a call without points is never skipped for its columns.
// The closed forms, vemba_att, bfsum and bfsum_arr are kept to nt x no <= 2^22 samples, anscirc
// to n x nt x no <= 2^24 trapezoids, and vemba_att to a pulse of at most 2^21 samples (one is
// made even without points); synfoc_p and the threaded twin of synfoc to 128 threads. The signal
// plug-ins start at most 128 threads; mtconv forms at most 2^22 products per column and 2^26 per
// call; mtfftconv and mtsumfftconv convolve at most 16384 samples per column, 2^24 over all
// columns and pages.
// A watchdog thread asks for an interrupt 100 ms into every call. Twin and model runs are only
// made on at most 2^18 cells over all points and elements (a disc or a cap counts
// pi R^2 / (dx dy) cells and its rows, a cylinder (a / dx) cells in each of its 2 phimax / dphi
// rows), with their pulses when attenuated, and at most 2^22 column samples over all points.
//
// Set VEMBA_FUZZ_TRACE=1 to print each call and its outcome to stderr (for reproducers).
#include <algorithm>
#include <cfloat>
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
#include <utility>
#include <vector>

#include "fuzz.h"
#include "host.h"
#include "standalone.h"

namespace fuzz {
namespace {

using standalone::Class;

constexpr double kMaxSamples = 4194304.0;              // 2^22: largest SIR matrix a run may ask for
constexpr double kAttenuatedBetweenPolls = 2097152.0;  // samples of a pulse between two polls
constexpr double kTwinCells = 262144;                  // 2^18 cells over all points
constexpr double kMaxWindow = 16777216;                // 2^24: the longest window made
constexpr std::size_t kMaxElements = 65536;            // per fuzzed argument
constexpr double kAfterInterrupt = 67108864;           // 2^26: an array point's work after one
constexpr double kAnnularColumns = 33554432;           // 2^25 doubles of annular columns
constexpr double kMaxTrapezoids = 16777216;            // 2^24: anscirc's n x nt x no
const std::chrono::milliseconds kWatchdog(100);

bool trace_enabled() {
  static const bool on = std::getenv("VEMBA_FUZZ_TRACE") != nullptr;
  return on;
}

}  // namespace

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz_sir: invariant broken: %s\n", what.c_str());
  std::fflush(stderr);
  __builtin_trap();
}

// --- The plug-ins.

namespace {

// The table of plug-ins in the order of their entry numbers (h0 % its size picks one): every
// family file gives its entries with their numbers, which run from 0 without a gap or a repeat.
const std::vector<Plugin>& plugins() {
  static const std::vector<Plugin> table = [] {
    std::vector<Entry> entries;
    for (const auto family : {single_entries, model_entries, array_entries, analytic_entries,
                              imaging_entries, signal_entries, echo_entries})
      for (Entry& e : family()) entries.push_back(std::move(e));
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.number < b.number; });
    std::vector<Plugin> ordered;
    for (Entry& e : entries) {
      if (e.number != static_cast<int>(ordered.size()))
        broken(std::string("the entries are not numbered 0 .. n - 1: ") + e.plugin.name +
               " is number " + std::to_string(e.number) + " at " + std::to_string(ordered.size()));
      ordered.push_back(std::move(e.plugin));
    }
    return ordered;
  }();
  return table;
}

}  // namespace

const Plugin& plugin_named(const std::string& name) {
  for (const Plugin& p : plugins())
    if (name == p.name) return p;
  broken("no plug-in " + name + " in the table");
}

namespace {

// The keywords of the text positions.
const std::vector<std::string> kLevels{"stop", "warn", "ignore"};
const std::vector<std::string> kMethods{"off", "x", "y", "xy", "x+y"};
const std::vector<std::string> kWindows{"off",    "triangle", "gauss", "raised",
                                        "simply", "clamped",  "ud"};
// Texts of no position, or of another one.
const std::vector<std::string> kForeign{
    "stop",     "warn",     "ignore", "off",    "x",       "y",  "xy",  "x+y",
    "triangle", "gauss",    "raised", "simply", "clamped", "ud", "xy+", "offf",
    "X",        "Triangle", "Stop",   "",       "x-y",     "yx", "of",  "gaus",
    "clamped ", "x+y+",     "none",   "user",   "on",      "On", "ud ", "xyz"};
const std::vector<std::string> kArrMethods{"off", "x", "y", "xy", "x+y", "ud"};
const std::vector<std::string> kSteers{"off", "x", "y", "xy"};
const std::vector<std::string> kApods{"off",    "ud",     "triangle", "gauss",
                                      "raised", "simply", "clamped"};
const std::vector<std::string> kAnnuMethods{"off", "on", "ud"};
constexpr int kApodUd = 1;  // "ud" in kApods

const std::vector<std::string>& keywords(Pos pos) {
  switch (pos) {
    case Pos::Method:
      return kMethods;
    case Pos::Window:
      return kWindows;
    case Pos::ArrMethod:
      return kArrMethods;
    case Pos::Steer:
      return kSteers;
    case Pos::Apod:
      return kApods;
    case Pos::AnnuMethod:
      return kAnnuMethods;
    case Pos::SigTarget:
    case Pos::SigText:
      return kSignalTexts;
    case Pos::CellModelName:
      return kCellModels;
    case Pos::LawName:
      return kLaws;
    case Pos::ShapeName:
    case Pos::RxShape:
      return kShapes;
    case Pos::Units:
      return kUnits;
    default:
      return kLevels;
  }
}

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
  Generic,
  CentreX,
  CentreY,
  CentreZ,
  ElementDelay,  // a "ud" delay of one element, us
  Angle,         // a steering angle, degrees
  Weight,
  Ring,       // an annular radius
  Intervals,  // anscirc's trapezoid count
  // Synthetic aperture focusing.
  Sample,  // a B-scan sample
  ScanX,   // transducer positions
  ScanY,
  ScanZ,
  ScanDelay,  // an A-scan's start time, us
  ScanDt,
  Aperture,
  // The signal plug-ins.
  Signal,  // a signal sample
  Kernel,  // a kernel sample
  Prior,   // what an in-place target or mtcopy's destination holds before the call
  // The pulse-echo plug-ins.
  EchoSide,       // an element's side or a line's length, small against the cells
  EchoRadius,     // a disc element's radius
  EchoChord,      // a cylinder element's b
  EchoBend,       // a cylinder element's R
  VirtualZ,       // a diverging wave's virtual source, mostly behind the aperture
  ElementNumber,  // a "single" law's firing element
  Density,        // RHO
  EchoT0,         // a window's first time, us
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
  // Element centres a few mm apart, some off the axis and out of the plane z = 0.
  static const std::vector<double> centre_x{0, 1,  -1, 2,    -2, 0.5, -0.5,
                                            5, -5, 10, 0.25, 3,  -3,  7.5};
  static const std::vector<double> centre_y{0, 1, -1, 0.5, 2, -2, 5};
  static const std::vector<double> centre_z{0, 1, -1, 0.5, 2, -5, 10, 0.1};
  // Delays of a few samples to thousands, either way; 40 us is 4000 samples of 0.01 us.
  static const std::vector<double> element_delay{0,  0.1,  0.5, 1,    -0.2, 2,  5,
                                                 -1, 0.05, 10,  0.01, -0.5, 40, -40};
  static const std::vector<double> angle{0, 10, -10, 30, 90, -45, 5, 60, 180, -90, 0.5, 45};
  static const std::vector<double> weight{1, 0.5, 0, 2, -1, 0.25, 1.5, 0.75};
  static const std::vector<double> ring{1, 2,  3,   0.5,  1.5, 2.5, 4,  5,
                                        0, 10, 3.5, 0.25, 7,   6,   -1, 20};
  // Trapezoid counts: ordinary ones, the smallest, fractions truncated below 1, none.
  static const std::vector<double> intervals{10, 1, 2, 4, 100, 1000, 0, 0.5, 3, 16, 1.9, -1};
  // Transducer positions on integers and halves (a 3-4-5 triangle with a point makes a lateral
  // distance of exactly 5 mm, half the first aperture), over and under the points' depths.
  static const std::vector<double> sample{1, 0, -1, 0.5, 2, 1000, 0.25, -3, 1e-3, 7, -0.5, 3};
  static const std::vector<double> scan_x{0, 3, -3, 5, -5, 1, -1, 10, -10, 2.5, 4, 15, -15, 0.5};
  static const std::vector<double> scan_y{0, 4, -4, 1, -1, 2, 5, 0.5};
  static const std::vector<double> scan_z{0, 1, -1, 5, 0.5, 30, -2, 10};
  // Start times either way, a few samples to the whole depth (counted twice).
  static const std::vector<double> scan_delay{0, 1, -1, 5, 0.5, 10, -0.25, 2, 20};
  // With cp 1500 m/s a point 30 mm deep is 400 samples of 0.1 us away, 4000 of 0.01 us.
  static const std::vector<double> scan_dt{0.1, 0.05, 0.025, 0.2, 0.01, 0.5, 1, 0.04};
  // Apertures of a few mm, none (0: straight above or below only) and negative ones (nothing).
  static const std::vector<double> aperture{10, 5, 2, 20, 0, -1, 8, 6, 3, 1, 30, 0.5, 100, 12};
  static const std::vector<double> signal{1,  -1,   0.5, 2,   0,    3,  -0.0, 0.25,
                                          -2, 1e-3, 7,   1e3, -0.5, 10, 1.5,  -3};
  static const std::vector<double> kernel{1, 0.5, -1, 0.25, 2, 0, 1.5, -0.5, 3, 0.1, -2, 1e-3};
  // A -0 that "+=" or "-=" with a zero term would turn into +0.
  static const std::vector<double> prior{0.25, 0, -0.0, 1, -1, 0.5, 1e3, 3};
  // Pulse-echo elements of a few cells to a few hundred, some negative or degenerate; chords up
  // to and just above 2R of the bends' first values.
  static const std::vector<double> echo_side{1, 0.5, 2, 0.25, 0.3, 5, 0.1, 1.5, 10, 3, 0.05, -0.5};
  static const std::vector<double> echo_radius{0.5, 1, 0.25, 2, 0.1, 3, 5, 0.3, -0.5, 0, 1.5, 10};
  static const std::vector<double> echo_chord{1,    0.5, 2,  4,    4.000001, 0,
                                              3.99, 8,   -1, 0.25, 1.5,      20};
  static const std::vector<double> echo_bend{2, 5, 1, 10, 0.5, 1e4, 0.25, -2, 3, 1.999, 20, 0.1};
  static const std::vector<double> virtual_z{-10, -5, -20, -1, 0, 10, -100, -0.5, -2, 5};
  // Element numbers 1 to 8 in turn, then 0, fractions, negative and far beyond.
  static const std::vector<double> element_number{1, 2,   3,  4, 5,  6,   7, 8,
                                                  0, 1.5, -1, 9, 16, 1e9, 2, 1};
  static const std::vector<double> density{1000, 1, 1500, 0, -1, 1e-3, 2000, 998.2};
  static const std::vector<double> echo_t0{0, 10, 20, 5, -5, 13.37, 30, 1, -1e6, 1e6, 2.5, 40};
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
    case Role::CentreX:
      return centre_x;
    case Role::CentreY:
      return centre_y;
    case Role::CentreZ:
      return centre_z;
    case Role::ElementDelay:
      return element_delay;
    case Role::Angle:
      return angle;
    case Role::Weight:
      return weight;
    case Role::Ring:
      return ring;
    case Role::Intervals:
      return intervals;
    case Role::Sample:
      return sample;
    case Role::ScanX:
      return scan_x;
    case Role::ScanY:
      return scan_y;
    case Role::ScanZ:
      return scan_z;
    case Role::ScanDelay:
      return scan_delay;
    case Role::ScanDt:
      return scan_dt;
    case Role::Aperture:
      return aperture;
    case Role::Signal:
      return signal;
    case Role::Kernel:
      return kernel;
    case Role::Prior:
      return prior;
    case Role::EchoSide:
      return echo_side;
    case Role::EchoRadius:
      return echo_radius;
    case Role::EchoChord:
      return echo_chord;
    case Role::EchoBend:
      return echo_bend;
    case Role::VirtualZ:
      return virtual_z;
    case Role::ElementNumber:
      return element_number;
    case Role::Density:
      return density;
    case Role::EchoT0:
      return echo_t0;
    case Role::Generic:
      break;
  }
  return generic;
}

}  // namespace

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

namespace {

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

const char* kind_name(Kind k) {
  static const char* const names[] = {"double", "complex", "single", "int32",  "logical",
                                      "char",   "cell",    "struct", "sparse", "text"};
  return names[static_cast<int>(k)];
}

}  // namespace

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

namespace {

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

// What the arguments read so far tell the later ones.
struct Context {
  std::size_t points = 1;    // rows of argument 1
  std::size_t elements = 1;  // rows of the element centres, or the number of radii
  bool ud = false;           // the focusing method read is "ud"
  std::size_t scans = 1;     // A-scans of a B-scan (its columns)
  // The signal plug-ins: M, N, K and L as read so far, mtcopy's destination and block.
  std::size_t sig_rows = 1, sig_cols = 1, kernel = 1, pages = 1;
  std::size_t dest_rows = 1, dest_cols = 1, block_rows = 1, block_cols = 1;
  // The pulse-echo plug-ins: the law and the shape read last (indexes into kLaws and kShapes,
  // -1 for another text), the transmits of TAU, and the count of arguments.
  int law = 0, shape = 0;
  std::size_t transmits = 1;
  std::size_t nrhs = 0;
};

// The ordinary dimensions of a position, then optionally transposed or given a trailing 1.
std::vector<mwSize> natural_dims(Bytes& in, Pos pos, const Context& ctx) {
  static const mwSize rows[] = {1, 2, 3, 5, 10, 0, 4, 7, 16, 31, 64, 100, 200, 1000, 8, 1};
  static const mwSize elements[] = {1, 2, 3, 4, 5, 8, 16, 0, 7, 10, 32, 64, 1, 2, 3, 128};
  static const mwSize radii[] = {1, 3, 5, 2, 0, 7, 4, 9, 1, 3, 5, 11, 6, 3, 1, 5};
  // A-scan lengths (none, too short for a reading, up to 4096 samples) and counts.
  static const mwSize samples[] = {1000, 500, 100, 4,   3,    2,   1, 0,
                                   2000, 10,  50,  420, 4096, 200, 5, 64};
  static const mwSize scans[] = {31, 16, 1, 3, 0, 8, 64, 2, 5, 10, 32, 7, 61, 100, 4, 21};
  // The image's points: those of the other plug-ins, and more than the 2^14 points that synfoc
  // orders at a time.
  static const mwSize image_rows[] = {1,  2,  3,  5,   10,  0,    4,     7,
                                      16, 31, 64, 100, 200, 1000, 16385, 20000};
  // The signal plug-ins: signal lengths around mtconv's loop thresholds (48 and 160 samples, blocks
  // of 32, chunks of 1024) and a prime, column counts below and above the thread counts, kernel
  // lengths from none to longer than the chunks, page counts from none to five.
  static const mwSize sig_rows[] = {1, 2, 3, 5, 8, 0, 31, 33, 47, 48, 64, 100, 159, 160, 257, 1009};
  static const mwSize sig_cols[] = {1, 2, 3, 4, 5, 7, 8, 0, 16, 17, 1, 2, 3, 33, 64, 100};
  static const mwSize kernel_lengths[] = {1,  2,  3,  5,  0,   7,   16,  31,
                                          32, 33, 48, 64, 100, 160, 200, 1100};
  static const mwSize page_counts[] = {2, 1, 3, 0, 4, 2, 1, 5};
  static const mwSize dest_dims[] = {1, 2, 3, 4, 5, 8, 10, 16, 0, 7, 31, 100, 1, 2, 3, 64};
  // The pulse-echo plug-ins: a few elements (the 0 at indexes 4 and 11 for [], the other for
  // 0 x 3), transmits, scatterers, wavelet samples, and vemba_pressure's SIR matrices.
  static const mwSize echo_elements[] = {1, 2, 3, 4, 0, 5, 8, 0, 2, 3, 1, 0, 6, 16, 7, 32};
  static const mwSize transmits[] = {1, 2, 3, 1, 2, 4, 0, 5};
  static const mwSize scatterers[] = {1, 2, 3, 4, 5, 0, 8, 16, 1, 2, 3, 7, 10, 32, 1, 64};
  static const mwSize wavelets[] = {8, 16, 1, 2, 3, 5, 31, 0, 64, 100, 4, 10, 200, 1, 2, 1000};
  static const mwSize sir_rows[] = {1, 2, 3, 5, 8, 0, 31, 33, 100, 10, 4, 257, 16, 1, 2, 7};
  static const mwSize sir_cols[] = {1, 2, 3, 0, 4, 5, 1, 7};
  const mwSize n = static_cast<mwSize>(ctx.elements);
  std::vector<mwSize> dims;
  switch (pos) {
    case Pos::EchoCentres: {
      // Rows of 3, none (0 x 3), or [] at indexes 4 and 11.
      const std::uint8_t b = in.byte() % 16;
      dims =
          b == 4 || b == 11 ? std::vector<mwSize>{0, 0} : std::vector<mwSize>{echo_elements[b], 3};
      break;
    }
    case Pos::LawPar: {
      // T rows of the law's parameters: points, one or two angles, or element numbers as a row,
      // a column or [] (every element in turn).
      const std::uint8_t b = in.byte();
      const mwSize t = transmits[b % 8];
      switch (ctx.law) {
        case 1:
          dims = {t, (b & 8) ? 2u : 1u};
          break;
        case 3:
          dims = (b & 8)    ? std::vector<mwSize>{0, 0}
                 : (b & 16) ? std::vector<mwSize>{t, 1}
                            : std::vector<mwSize>{1, t};
          break;
        default:
          dims = {t, 3};
          break;
      }
      break;
    }
    case Pos::EchoGeometry:
    case Pos::RxGeometry: {
      // The values the shape read last takes; the receiving geometry may be [].
      const std::uint8_t b = in.byte();
      if (pos == Pos::RxGeometry && (b & 1))
        dims = {0, 0};
      else
        dims = {1, static_cast<mwSize>(shape_values(ctx.shape))};
      break;
    }
    case Pos::EchoCells:
      dims = {1, 3};
      break;
    case Pos::Tau: {
      // N x T delays (T may be 0), a row more, or [].
      const std::uint8_t b = in.byte();
      const mwSize t = transmits[(b >> 3) % 8];
      if ((b & 7) == 7)
        dims = {0, 0};
      else
        dims = {(b & 7) == 6 ? n + 1 : n, t};
      break;
    }
    case Pos::EchoWeights: {
      // One column per transmit, one for all, a column more, or [].
      const std::uint8_t b = in.byte() & 3;
      const mwSize t = static_cast<mwSize>(ctx.transmits);
      dims = b == 3   ? std::vector<mwSize>{0, 0}
             : b == 1 ? std::vector<mwSize>{n, 1}
             : b == 2 ? std::vector<mwSize>{n, t + 1}
                      : std::vector<mwSize>{n, t};
      break;
    }
    case Pos::Scatterers:
      dims = {scatterers[in.byte() % 16], 3};
      break;
    case Pos::Amplitudes: {
      // One per scatterer, one more, or [].
      const std::uint8_t b = in.byte() & 3;
      const mwSize ns = static_cast<mwSize>(ctx.points);
      dims = b == 3   ? std::vector<mwSize>{0, 0}
             : b == 2 ? std::vector<mwSize>{ns + 1, 1}
                      : std::vector<mwSize>{ns, 1};
      break;
    }
    case Pos::EchoMedium:
      dims = {1, (in.byte() & 1) ? 4u : 3u};
      break;
    case Pos::Wavelet:
      dims = {wavelets[in.byte() % 16], 1};
      break;
    case Pos::EchoWindow:
      dims = (in.byte() & 1) ? std::vector<mwSize>{0, 0} : std::vector<mwSize>{1, 2};
      break;
    case Pos::PressureH: {
      const mwSize m = sir_rows[in.byte() % 16];
      dims = {m, sir_cols[in.byte() % 8]};
      break;
    }
    case Pos::PressureMedium:
      // [DT RHO] for four arguments, [DT RHO CP] for five; the other length at times.
      dims = {1, ((ctx.nrhs == 5) != ((in.byte() & 7) == 7)) ? 3u : 2u};
      break;
    case Pos::PressureRx: {
      // As many columns as H, one, or one more.
      const std::uint8_t b = in.byte();
      const mwSize c = static_cast<mwSize>(ctx.sig_cols);
      const int shape = (b >> 4) & 3;
      dims = {sir_rows[b % 16], shape == 2 ? 1 : shape == 3 ? c + 1 : c};
      break;
    }
    case Pos::SigSignals: {
      const mwSize m = sig_rows[in.byte() % 16];
      dims = {m, sig_cols[in.byte() % 16]};
      break;
    }
    case Pos::SigKernel: {
      // A column, a row, one kernel per column or a single sample.
      const std::uint8_t b = in.byte();
      const mwSize k = kernel_lengths[b % 16];
      const int shape = (b >> 4) & 3;
      dims = shape == 0   ? std::vector<mwSize>{k, 1}
             : shape == 1 ? std::vector<mwSize>{1, k}
             : shape == 2 ? std::vector<mwSize>{k, static_cast<mwSize>(ctx.sig_cols)}
                          : std::vector<mwSize>{1, 1};
      break;
    }
    case Pos::SigTarget: {
      // Mostly the exact shape; a row more or less, or a column more.
      const mwSize o = ctx.sig_rows + ctx.kernel > 0 ? ctx.sig_rows + ctx.kernel - 1 : 0;
      const mwSize c = static_cast<mwSize>(ctx.sig_cols);
      switch (in.byte() % 8) {
        case 5:
          dims = {o + 1, c};
          break;
        case 6:
          dims = {o > 0 ? o - 1 : o + 2, c};
          break;
        case 7:
          dims = {o, c + 1};
          break;
        default:
          dims = {o, c};
          break;
      }
      break;
    }
    case Pos::SigPages: {
      // Three dimensions (L may be 1: the standalone host keeps a trailing 1), or two.
      const mwSize m = sig_rows[in.byte() % 16];
      const mwSize c = sig_cols[in.byte() % 16];
      const std::uint8_t l = in.byte();
      dims = (l & 8) ? std::vector<mwSize>{m, c} : std::vector<mwSize>{m, c, page_counts[l % 8]};
      if (in.byte() & 1) std::swap(dims[0], dims[1]);
      return dims;
    }
    case Pos::SigPageKernels:
      dims = {kernel_lengths[in.byte() % 16], static_cast<mwSize>(ctx.pages)};
      break;
    case Pos::CopyDest: {
      const mwSize m = dest_dims[in.byte() % 16];
      dims = {m, dest_dims[in.byte() % 16]};
      break;
    }
    case Pos::CopyRows:
    case Pos::CopyCols:
      dims = {1, 2};
      break;
    case Pos::CopyBlock: {
      // The ranges' counts; more rows (allowed), a row less or a column more.
      const mwSize r = static_cast<mwSize>(ctx.block_rows);
      const mwSize c = static_cast<mwSize>(ctx.block_cols);
      switch (in.byte() % 8) {
        case 4:
          dims = {r + 1, c};
          break;
        case 5:
          dims = {r + 3, c};
          break;
        case 6:
          dims = {r > 0 ? r - 1 : 0, c};
          break;
        case 7:
          dims = {r, c + 1};
          break;
        default:
          dims = {r, c};
          break;
      }
      break;
    }
    case Pos::Points:
      dims = {rows[in.byte() % 16], 3};
      break;
    case Pos::ImagePoints:
      dims = {image_rows[in.byte() % 16], 3};
      break;
    case Pos::Centres:
      dims = {elements[in.byte() % 16], 3};
      break;
    case Pos::Radii:
      dims = {1, radii[in.byte() % 16]};
      break;
    case Pos::Angles:
      dims = {1, 2};
      break;
    case Pos::ElementFocal:
      // One delay per element for "ud", else one focal distance; or the other count.
      dims = {1, ((in.byte() & 1) != 0) == ctx.ud ? 1 : n};
      break;
    case Pos::Weights:
      dims = {1, (in.byte() & 1) ? 1 : n};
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
      dims = {(in.byte() & 1) ? static_cast<mwSize>(ctx.points) : 1, 1};
      break;
    case Pos::BScan: {
      const mwSize m = samples[in.byte() % 16];
      dims = {m, scans[in.byte() % 16]};
      break;
    }
    case Pos::ScanPositions:
      dims = {static_cast<mwSize>(ctx.scans), 3};
      break;
    case Pos::ScanDelay:
      dims = {(in.byte() & 1) ? static_cast<mwSize>(ctx.scans) : 1, 1};
      break;
    case Pos::Material:
      dims = {1, 3};
      break;
    case Pos::AnSides:
    case Pos::Timing:
    case Pos::AnMaterial:
    case Pos::AttMedium:
      dims = {1, 2};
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

// The role of element j of an argument of rows rows at the position; variant is whether "ud"
// focusing was read (ElementFocal), the shape (the pulse-echo geometries) or the law (LawPar).
Role element_role(Pos pos, std::size_t j, std::size_t rows, int variant) {
  const bool ud = variant != 0;
  const std::size_t column = rows == 0 ? 0 : j / rows;
  switch (pos) {
    case Pos::EchoCentres:
      return column == 0   ? Role::CentreX
             : column == 1 ? Role::CentreY
             : column == 2 ? Role::CentreZ
                           : Role::Generic;
    case Pos::Scatterers:
      return column == 0 ? Role::X : column == 1 ? Role::Y : column == 2 ? Role::Z : Role::Generic;
    case Pos::LawPar:
      switch (variant) {
        case 0:  // focal points
          return column == 0 ? Role::X : column == 1 ? Role::Y : Role::Z;
        case 1:
          return Role::Angle;
        case 2:  // virtual sources
          return column == 0 ? Role::X : column == 1 ? Role::Y : Role::VirtualZ;
        case 3:
          return Role::ElementNumber;
        default:
          return Role::Generic;
      }
    case Pos::EchoGeometry:
    case Pos::RxGeometry:
      switch (variant) {
        case 1:  // circ
          return Role::EchoRadius;
        case 2:  // the cylinders: [A B R]
        case 3:
          return j == 0 ? Role::EchoSide : j == 1 ? Role::EchoChord : Role::EchoBend;
        case 5:  // the caps: [R RCURV]
        case 6:
          return j == 0 ? Role::Radius : Role::Curvature;
        default:  // rect, line
          return Role::EchoSide;
      }
    case Pos::EchoCells:
      return j < 2 ? Role::Cell : Role::Dt;
    case Pos::Tau:
      return Role::ElementDelay;
    case Pos::EchoWeights:
    case Pos::Amplitudes:
      return Role::Weight;
    case Pos::EchoMedium:
      return j == 0 ? Role::Velocity : j == 1 ? Role::Speed : j == 2 ? Role::Alpha : Role::Density;
    case Pos::Wavelet:
      return Role::Kernel;
    case Pos::EchoWindow:
      return j == 0 ? Role::EchoT0 : Role::Nt;
    case Pos::PressureH:
    case Pos::PressureRx:
      return Role::Signal;
    case Pos::PressureMedium:
      return j == 0 ? Role::Dt : j == 1 ? Role::Density : Role::Speed;
    case Pos::Points:
    case Pos::ImagePoints: {
      const std::size_t c = rows == 0 ? 0 : j / rows;
      return c == 0 ? Role::X : c == 1 ? Role::Y : c == 2 ? Role::Z : Role::Generic;
    }
    case Pos::Centres: {
      const std::size_t c = rows == 0 ? 0 : j / rows;
      return c == 0   ? Role::CentreX
             : c == 1 ? Role::CentreY
             : c == 2 ? Role::CentreZ
                      : Role::Generic;
    }
    case Pos::ElementFocal:
      return ud ? Role::ElementDelay : Role::Focal;
    case Pos::Angles:
      return Role::Angle;
    case Pos::Weights:
      return Role::Weight;
    case Pos::ApodParam:
      return Role::Param;
    case Pos::Radii:
      return Role::Ring;
    case Pos::Sides:
    case Pos::Length:
    case Pos::AnSides:
      return Role::Side;
    case Pos::Radius:
    case Pos::AnRadius:
      return Role::Radius;
    case Pos::Timing:
      return j == 0 ? Role::Dt : j == 1 ? Role::Nt : Role::Generic;
    case Pos::AnMaterial:
      return j == 0 ? Role::Velocity : j == 1 ? Role::Speed : Role::Generic;
    case Pos::AttMedium:
      return j == 0 ? Role::Speed : j == 1 ? Role::Alpha : Role::Generic;
    case Pos::Intervals:
      return Role::Intervals;
    case Pos::SoundSpeed:
    case Pos::ScanSpeed:
      return Role::Speed;
    case Pos::BScan:
      return Role::Sample;
    case Pos::ScanPositions: {
      const std::size_t c = rows == 0 ? 0 : j / rows;
      return c == 0 ? Role::ScanX : c == 1 ? Role::ScanY : c == 2 ? Role::ScanZ : Role::Generic;
    }
    case Pos::ScanDelay:
      return Role::ScanDelay;
    case Pos::ScanDt:
      return Role::ScanDt;
    case Pos::Aperture:
      return Role::Aperture;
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
    case Pos::SigSignals:
    case Pos::SigPages:
    case Pos::CopyBlock:
      return Role::Signal;
    case Pos::SigKernel:
    case Pos::SigPageKernels:
      return Role::Kernel;
    case Pos::SigTarget:
    case Pos::CopyDest:
      return Role::Prior;
    default:
      return Role::Generic;
  }
}

// Values for count elements: a few read one by one, the rest by a pattern, then a few pokes.
std::vector<double> fill(Bytes& in, Pos pos, std::size_t rows, std::size_t count, int variant = 0) {
  const std::uint8_t f = in.byte();
  const std::size_t explicit_count = std::min<std::size_t>(f & 7, count);
  const int pattern = (f >> 3) & 3;
  const int pokes = (f >> 5) & 7;
  std::vector<double> v(count);
  for (std::size_t j = 0; j < explicit_count; ++j)
    v[j] = value(in, element_role(pos, j, rows, variant));
  std::size_t individually = 0;
  // The y and z of a line scan, each read once when first needed.
  double line_at[3] = {0, 0, 0};
  bool line_read[3] = {false, false, false};
  for (std::size_t j = explicit_count; j < count; ++j) {
    const Role role = element_role(pos, j, rows, variant);
    switch (pattern) {
      case 0:
        v[j] = palette(role)[0];
        break;
      case 1:
        v[j] = explicit_count ? v[j % explicit_count] : palette(role)[0];
        break;
      case 2:
        if (pos == Pos::ImagePoints) {
          // Rows of up to 31 points 1 mm apart along x from -15 mm at y = 0: one row 30 mm deep,
          // or rows 0.5 mm apart from 5 mm down.
          const std::size_t i = j % rows, c = j / rows;
          v[j] = c == 0   ? -15 + static_cast<double>(i % 31)
                 : c == 1 ? palette(role)[0]
                 : c == 2 ? (rows <= 31 ? 30 : 5 + 0.5 * static_cast<double>(i / 31))
                          : palette(role)[0];
        } else if (pos == Pos::Points && role == Role::X) {
          // A line of points from x = -15 to 15 mm.
          const std::size_t i = j % rows;
          v[j] = rows > 1 ? -15 + 30 * static_cast<double>(i) / static_cast<double>(rows - 1) : 0;
        } else if ((pos == Pos::Centres || pos == Pos::EchoCentres) && role == Role::CentreX) {
          // Elements 1 mm apart on the x axis, centred on the origin.
          v[j] = static_cast<double>(j) - static_cast<double>(rows - 1) / 2;
        } else if (pos == Pos::Radii) {
          // Ascending radii 1, 2, 3, ... mm: a centre disc and rings.
          v[j] = static_cast<double>(j + 1);
        } else if (pos == Pos::Centres || pos == Pos::EchoCentres) {
          v[j] = palette(role)[0];
        } else if (pos == Pos::ScanPositions) {
          // A line scan along x from -15 to 15 mm (1 mm apart for 31 positions) at one y and z.
          const std::size_t c = j / rows;
          if (c == 0) {
            const std::size_t i = j % rows;
            v[j] = rows > 1 ? -15 + 30 * static_cast<double>(i) / static_cast<double>(rows - 1) : 0;
          } else if (c < 3) {
            if (!line_read[c]) line_at[c] = value(in, role), line_read[c] = true;
            v[j] = line_at[c];
          } else {
            v[j] = palette(role)[0];
          }
        } else if (pos == Pos::SigSignals || pos == Pos::SigPages || pos == Pos::PressureH ||
                   pos == Pos::PressureRx) {
          // Three decimals in [-1, 1), no two neighbours alike: sums that round.
          v[j] = static_cast<double>((j * 7919 + 13) % 2003) / 1000 - 1;
        } else if (pos == Pos::SigKernel || pos == Pos::SigPageKernels || pos == Pos::Wavelet) {
          v[j] = static_cast<double>((j * 4241 + 7) % 997) / 499 - 1;
        } else if (pos == Pos::SigTarget) {
          v[j] = static_cast<double>(j % 9) - 4 + 0.125;
        } else if (pos == Pos::CopyDest) {
          // Every element its own value, the block's another: a sample written to the wrong
          // place shows.
          v[j] = -0.5 - static_cast<double>(j);
        } else if (pos == Pos::CopyBlock) {
          v[j] = 1 + static_cast<double>(j);
        } else if (pos == Pos::BScan) {
          // Each A-scan a ramp over its samples, the column in its low bits: a reading shows
          // which samples of which A-scan it took.
          v[j] = 1 + static_cast<double>(j % rows) + static_cast<double>(j / rows) / 64;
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
    v[j] = value(in, element_role(pos, j, rows, variant));
  }
  return v;
}

}  // namespace

std::string text_of_array(const mxArray* a) {
  std::vector<char> buffer(mxGetNumberOfElements(a) + 1, '\0');
  mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
  return std::string(buffer.data());
}

namespace {

// A text for a position: one of its keywords, a mutant of one, raw bytes, or another text.
std::string option_text(Bytes& in, Pos pos) {
  const std::vector<std::string>& words = keywords(pos);
  const auto word = [&] {
    const std::string& w = words[in.byte() % words.size()];
    return w == kExportedWisdom ? exported_wisdom() : w;
  };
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
          if (!s.empty()) s.pop_back();
          break;
        case 1:
          if (!s.empty()) s.push_back(s.back());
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
      for (std::size_t i = 0; i < n && !k.empty(); ++i) s.push_back(k[i % k.size()]);
      return s;
    }
    default:
      return kForeign[in.byte() % kForeign.size()];
  }
}

bool text_position(Pos pos) {
  return pos == Pos::Method || pos == Pos::Level || pos == Pos::Window || pos == Pos::ArrMethod ||
         pos == Pos::Steer || pos == Pos::Apod || pos == Pos::AnnuMethod || pos == Pos::SigText ||
         pos == Pos::CellModelName || pos == Pos::LawName || pos == Pos::ShapeName ||
         pos == Pos::RxShape || pos == Pos::Units;
}

// Reads one argument; returns false when it would be too large to build.
bool read_arg(Bytes& in, Pos pos, const Context& ctx, Arg& a) {
  const int k = in.byte() % 11;
  // The receiving shape's ordinary layout is a shape, or [] (half of the time).
  if (k == 0 && pos == Pos::RxShape && (in.byte() & 1)) {
    a.dims = {0, 0};
    a.array = standalone::matrix(0, 0);
    return true;
  }
  if (k == 10 || (k == 0 && text_position(pos))) {
    a = text_arg(option_text(in, pos));
    return true;
  }
  if (k <= 2) {
    a.kind = k == 2 ? Kind::Complex : Kind::Double;
    a.dims = k == 1 ? explicit_dims(in) : natural_dims(in, pos, ctx);
    const std::size_t n = element_count(a.dims);
    if (n > kMaxElements) return false;
    if (k == 0 && (pos == Pos::CopyRows || pos == Pos::CopyCols)) {
      const std::size_t dim = pos == Pos::CopyRows ? ctx.dest_rows : ctx.dest_cols;
      a.re.resize(n);
      for (double& e : a.re) e = range_value(in, dim);
    } else {
      const int variant = pos == Pos::EchoGeometry || pos == Pos::RxGeometry ? ctx.shape
                          : pos == Pos::LawPar                               ? ctx.law
                                                                             : ctx.ud;
      a.re = fill(in, pos, a.rows(), n, variant);
    }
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
  a.dims = in.byte() % 4 == 0 ? natural_dims(in, pos, ctx) : explicit_dims(in);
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
  x.prior = h1 >> 5;
  const Plugin& p = *x.plugin;
  const int lo = static_cast<int>(p.required());
  int nrhs = mode == 0 ? lo : static_cast<int>(p.args.size());
  std::uint8_t alias = 0;
  if (p.signal()) {
    // The alias byte, then the count: the first form (mtcopy's five arguments), the in-place
    // one (four), any count or every argument.
    alias = in.byte();
    const bool copy = p.family == Family::Copy;
    nrhs = mode == 0   ? (copy ? 5 : 3)
           : mode == 1 ? (copy ? 5 : 4)
           : mode == 2 ? in.byte() % 8
                       : static_cast<int>(p.args.size());
  } else if (p.echo()) {
    // The fewest arguments, one more (the first optional one), any count or every argument.
    const int fewest = static_cast<int>(echo_fewest(p)), most = static_cast<int>(p.args.size());
    nrhs = mode == 0   ? fewest
           : mode == 1 ? std::min(fewest + 1, most)
           : mode == 2 ? in.byte() % (most + 3)
                       : most;
  } else if (mode == 2) {
    nrhs = in.byte() % 10;
  }
  Context ctx;
  ctx.nrhs = static_cast<std::size_t>(nrhs);
  for (int k = 0; k < nrhs; ++k) {
    const Pos pos = k < static_cast<int>(p.args.size()) ? p.args[k] : Pos::Extra;
    Arg a;
    if (!read_arg(in, pos, ctx, a)) {
      x.too_big = true;
      return x;
    }
    if (pos == Pos::Points) ctx.points = a.rows();
    if (pos == Pos::Centres) ctx.elements = a.rows();
    if (pos == Pos::Radii) ctx.elements = a.count();
    if (pos == Pos::BScan) ctx.scans = a.cols();
    if (pos == Pos::ArrMethod || pos == Pos::AnnuMethod) ctx.ud = a.text == "ud";
    if (pos == Pos::SigSignals) ctx.sig_rows = a.rows(), ctx.sig_cols = a.cols();
    if (pos == Pos::SigKernel) ctx.kernel = a.rows() == 1 || a.cols() == 1 ? a.count() : a.rows();
    if (pos == Pos::SigPages) {
      ctx.sig_rows = a.rows();
      ctx.sig_cols = a.dims.size() > 1 ? static_cast<std::size_t>(a.dims[1]) : 1;
      ctx.pages = a.dims.size() > 2 ? static_cast<std::size_t>(a.dims[2]) : 1;
    }
    if (pos == Pos::SigPageKernels) ctx.kernel = a.rows();
    // The pulse-echo plug-ins: elements (vemba_timewin's [] a single one), the law and shapes,
    // the transmits, the scatterers, and vemba_pressure's columns.
    if (pos == Pos::EchoCentres)
      ctx.elements = a.count() == 0 ? (p.family == Family::TimeWin ? 1 : 0) : a.rows();
    const auto word = [&](const std::vector<std::string>& words) {
      const auto w = std::find(words.begin(), words.end(), a.text);
      return a.is_char() && w != words.end() ? static_cast<int>(w - words.begin()) : -1;
    };
    if (pos == Pos::LawName) ctx.law = word(kLaws);
    // An empty receiving shape (of any class) keeps the transmitting one.
    if (pos == Pos::ShapeName || (pos == Pos::RxShape && a.count() > 0)) ctx.shape = word(kShapes);
    if (pos == Pos::Tau && a.count() > 0) ctx.transmits = a.cols();
    if (pos == Pos::Scatterers) ctx.points = a.rows();
    if (pos == Pos::PressureH)
      ctx.sig_rows = a.rows(), ctx.sig_cols = a.cols(), ctx.points = a.cols();
    if (pos == Pos::CopyDest) ctx.dest_rows = a.rows(), ctx.dest_cols = a.cols();
    if (pos == Pos::CopyRows || pos == Pos::CopyCols) {
      // The count the range asks for, a guess for the block's shape.
      double c = 1;
      if (a.re.size() == 2 && a.re[1] >= a.re[0])
        c = std::min(std::trunc((a.re[1] - a.re[0]) + 1), 1000.0);
      if (!(c >= 1)) c = 1;  // Inf - Inf
      (pos == Pos::CopyRows ? ctx.block_rows : ctx.block_cols) = static_cast<std::size_t>(c);
    }
    x.args.push_back(std::move(a));
  }
  const int t = (alias & 15) - 1, s = (alias >> 4) - 1;
  if (t >= 0 && s >= 0 && t != s && t < nrhs && s < nrhs) {
    x.args[static_cast<std::size_t>(t)] = x.args[static_cast<std::size_t>(s)].description();
    x.alias_t = t;
    x.alias_s = s;
  }
  return x;
}

// --- What a call should do with its arguments, as the help texts and the frame describe it.

double cells_along(double extent, double step) { return extent > 0 ? extent / step : 0; }

// The most cells along one extent of the geometry (argument 2) for the sampling; an array's
// elements counted from the origin along x and y (a cylinder's along x and in arc angle).
double most_cells_along(const Plugin& p, const std::vector<Arg>& a, const Arg& sampling) {
  const Arg& geometry = a[1];
  const double dx = sampling.re[0], dy = sampling.re[1];
  if (p.element_array()) {
    const std::vector<double>& g = geometry.re;
    const std::size_t n = a[2].rows();
    const double* cx = a[2].re.data();
    const double* cy = cx + n;
    double most = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double along = 0;
      switch (p.family) {
        case Family::ArrRect:
          along = std::max(cells_along(2 * (std::fabs(cx[i]) + g[0] / 2), dx),
                           cells_along(2 * (std::fabs(cy[i]) + g[1] / 2), dy));
          break;
        case Family::ArrCirc:
          along = std::max(cells_along(2 * (std::fabs(cx[i]) + g[0]), dx),
                           cells_along(2 * (std::fabs(cy[i]) + g[0]), dy));
          break;
        default: {
          const Arc c = arc_of(g[1], g[2], dy);
          if (c.dphi == 0) return INFINITY;
          along = std::max(cells_along(2 * (std::fabs(cx[i]) + g[0] / 2), dx),
                           cells_along(2 * c.phimax, c.dphi));
          break;
        }
      }
      most = std::max(most, along);
    }
    return most;
  }
  if (p.annular()) {
    double most = 0;
    for (double r : geometry.re)
      most = std::max({most, cells_along(2 * r, dx), cells_along(2 * r, dy)});
    return most;
  }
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

double disc_cells(double R, double dx, double dy) {
  return R > 0 ? M_PI * R * R / (dx * dy) + 2 * R / dy + 1 : 1;
}

// The cells of one point, rows included (a disc holds about pi R^2 / (dx dy) cells); all the
// elements' or all the radii's for an array.
double cells_per_point(const Plugin& p, const Input& x) {
  const Arg& sampling = x.args[static_cast<std::size_t>(p.at(Pos::Sampling))];
  const double dx = sampling.re[0], dy = sampling.re[1];
  if (p.annular()) {
    double cells = 0;
    for (double r : x.args[1].re) cells += disc_cells(r, dx, dy);
    return cells;
  }
  const double g = x.args[1].re[0];
  const double elements = p.element_array() ? static_cast<double>(x.args[2].rows()) : 1;
  switch (p.family) {
    case Family::Rect:
    case Family::RectF:
    case Family::ArrRect:
      return elements * (cells_along(g, dx) + 1) * (cells_along(x.args[1].re[1], dy) + 1);
    case Family::Disc:
    case Family::DiscF:
    case Family::SphereF:
    case Family::SphereD:
    case Family::ArrCirc:
      return elements * disc_cells(g, dx, dy);
    case Family::CylindF:
    case Family::CylindD:
    case Family::ArrCylindF:
    case Family::ArrCylindD: {
      // The rows lie dphi apart across 2 phimax (none when either is NaN).
      const Arc c = arc_of(x.args[1].re[1], x.args[1].re[2], dy);
      const double rows = c.dphi > 0 && c.phimax > 0 ? 2 * c.phimax / c.dphi + 1 : 1;
      return elements * rows * (cells_along(g, dx) + 1);
    }
    default:
      return cells_along(g, dx) + 1;
  }
}

const char kUdFocusMsg[] = "delays must have the same length as the number of array elements.!";

// What a plug-in prints before the ud length text, or "".
std::string ud_focus_line(const Plugin& p) {
  const int k = p.at(Pos::ElementFocal);
  if (k < 0) return "";
  return "The time delay vector (argument " + std::to_string(k + 1) +
         ") for user defined ('ud') focusing\n";
}

int index_of(const std::vector<std::string>& words, const std::string& s) {
  for (std::size_t k = 0; k < words.size(); ++k)
    if (words[k] == s) return static_cast<int>(k);
  return -1;
}

// synfoc's and synfoc_p's texts of arguments 3, 4, 5 and 7 (their entries hold the others).
const char kScanDelayMsg[] =
    "Argument 3 (delay(s)) must be a scalar or a vector with a length equal to the number of "
    "A-scans!";
const char kScanDtMsg[] = "Argument 4 (temporal sampling period) must be a scalar";
const char kScanSpeedMsg[] = "Argument 5 (sound speed) must be a scalar!";
const char kApertureMsg[] = "Argument 7 must be a scalar!";

}  // namespace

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
  std::size_t scans = 0;  // A-scans of a B-scan
  for (std::size_t k = 0; k < nrhs; ++k) {
    const Arg& arg = a[k];
    const Pos role = p.args[k];
    const std::string n = "Argument " + std::to_string(k + 1);
    // The weights are only read (and tested) for "ud" apodization.
    if (!text_position(role) && role != Pos::Weights && !arg.full_double())
      return fail(n + " must be a double matrix!");
    if (text_position(role) && !arg.is_char()) return fail(n + " must be a string");
    // A text with a NUL in it: what it matches is left open.
    const bool nul = text_position(role) && arg.text.find('\0') != std::string::npos;
    if (nul) unsure = true;
    switch (role) {
      case Pos::Points:
      case Pos::ImagePoints:
        if (arg.cols() != 3) return fail(p.points_msg);
        no = arg.rows();
        break;
      case Pos::Centres:
        if (arg.cols() != 3) return fail(p.array->centres);
        v.elements = arg.rows();
        break;
      case Pos::Radii:
        if (arg.rows() > 1 && arg.cols() > 1) return fail(p.shape_msg);
        v.elements = arg.count();
        for (double r : arg.re)
          if (!std::isfinite(r * r)) return fail(p.finite_msg);
        break;
      case Pos::ArrMethod:
      case Pos::AnnuMethod:
        // An unknown name is refused after the focusing parameter's test.
        v.focus = nul ? -1 : index_of(keywords(role), arg.text);
        v.focus_nul = nul;
        break;
      case Pos::ElementFocal: {
        if (v.focus_nul) break;  // either test, or none
        const bool ud = static_cast<std::size_t>(v.focus) + 1 == keywords(p.args[k - 1]).size();
        if (ud) {
          if (arg.count() != v.elements) {
            if (!unsure) v.console = ud_focus_line(p);
            return fail(kUdFocusMsg);
          }
        } else {
          if (arg.count() != 1) return fail(p.array->focal);
          if (v.focus < 0) return fail("Unknown focusing method!");
        }
        break;
      }
      case Pos::Steer:
        v.steer = nul ? -1 : index_of(kSteers, arg.text);
        if (v.steer < 0 && !nul) return fail(p.array->steer);
        break;
      case Pos::Angles:
        if (!arg.vector_of(2)) return fail(p.array->angles);
        break;
      case Pos::Apod:
        // The weights are tested for "ud" before an unknown name is refused.
        v.apod = nul ? -1 : index_of(kApods, arg.text);
        v.apod_nul = nul;
        break;
      case Pos::Weights:
        if (v.apod_nul) break;
        if (v.apod == kApodUd) {
          if (!arg.full_double()) return fail(n + " must be a double matrix!");
          if (arg.count() != v.elements)
            return fail("The length of argument " + std::to_string(k + 1) +
                        " (apodization vector) must be the same as the number of array "
                        "elements!");
        }
        if (v.apod < 0) return fail(p.array->apod);
        break;
      case Pos::ApodParam:
        if (arg.count() != 1) return fail(n + " must be a scalar");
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
        if (std::trunc(arg.re[3]) > 2147483647)
          return fail(n + " must hold a number of samples NT of at most 2147483647!");
        // About 2^50 cells along an extent or more are refused; near that bound either outcome
        // is fine.
        const double most = most_cells_along(p, a, arg);
        if (most > 0x1p52) return fail(p.too_fine_msg);
        if (most > 0x1p48) unsure = true;
        break;
      }
      case Pos::Delay:
        if (arg.count() != 1 && arg.count() != no)
          return fail(n +
                      " must be a scalar or a vector with a length equal to the number of "
                      "observation points!");
        break;
      case Pos::Material:
        if (!arg.vector_of(3)) return fail(n + " must be a vector of length 3!");
        if (!(arg.re[2] >= 0 && arg.re[2] <= 1e6))
          return fail(n + " must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!");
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
        // Infinity is no count of threads either.
        if (!(arg.re[0] >= 1) || std::isinf(arg.re[0]))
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
      case Pos::AnSides:
      case Pos::AnRadius:
        if (!arg.vector_of(role == Pos::AnSides ? 2 : 1)) return fail(p.shape_msg);
        break;
      case Pos::Timing: {
        if (!arg.vector_of(2)) return fail(n + " must be a vector of length 2!");
        // anscirc and vemba_att divide by DT.
        const std::string name = p.name;
        const double dt = arg.re[0];
        if ((name == "anscirc" || name == "vemba_att") && !(dt >= 0x1p-1022 && dt <= DBL_MAX))
          return fail(n + " must hold a positive finite sampling period DT (not subnormal)!");
        if (std::trunc(arg.re[1]) > 2147483647)
          return fail(n + " must hold a number of samples NT of at most 2147483647!");
        break;
      }
      case Pos::AnMaterial:
        if (!arg.vector_of(2)) return fail(n + " must be a vector of length 2!");
        break;
      case Pos::AttMedium:
        if (!arg.vector_of(2)) return fail(n + " must be a vector of length 2!");
        if (!(arg.re[1] >= 0 && arg.re[1] <= 1e6))
          return fail(n + " must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!");
        break;
      case Pos::Intervals:
        if (!arg.vector_of(1)) return fail(n + " must be a scalar!");
        if (std::isinf(arg.re[0])) return fail(n + " must be a finite number of intervals!");
        // Truncated toward zero, NaN as 0.
        if (expected_rows(arg.re[0]) < 1)
          return fail("Number of intervals (argument " + std::to_string(k + 1) +
                      ") must be larger than one !");
        break;
      case Pos::SoundSpeed:
        if (!arg.vector_of(1)) return fail(n + " must be a scalar!");
        break;
      case Pos::BScan:
        scans = arg.cols();
        break;
      case Pos::ScanPositions:
        if (arg.rows() != scans || arg.cols() != 3) return fail(p.shape_msg);
        break;
      case Pos::ScanDelay:
        if (arg.count() != 1 && arg.count() != scans) return fail(kScanDelayMsg);
        break;
      case Pos::ScanDt:
        if (!arg.vector_of(1)) return fail(kScanDtMsg);
        break;
      case Pos::ScanSpeed:
        if (!arg.vector_of(1)) return fail(kScanSpeedMsg);
        break;
      case Pos::Aperture:
        if (!arg.vector_of(1)) return fail(kApertureMsg);
        break;
      case Pos::Extra:
        break;
      default:  // the signal plug-ins' positions, judged on their own
        break;
    }
  }
  // A cylinder's chord above its diameter is refused once every argument has passed, and only
  // when there is a point to compute.
  if (p.cylinder() && no > 0 && a[1].re[1] > 2 * a[1].re[2]) return fail(p.chord_msg);
  // An array's too, when there is an element as well.
  if (p.arr_cylinder() && no > 0 && v.elements > 0 && a[1].re[1] > 2 * a[1].re[2])
    return fail(p.chord_msg);
  if (unsure) v.kind = Verdict::Unsure;
  return v;
}

// --- The watchdog: asks for an interrupt when a call runs past its time.

namespace {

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

}  // namespace

std::string escaped(const std::string& s, std::size_t most) {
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

namespace {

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

}  // namespace

Outcome run(const std::string& name, int nlhs, const std::vector<const Arg*>& args) {
  std::vector<const mxArray*> inputs;
  for (const Arg* a : args) inputs.push_back(a->array.get());
  if (trace_enabled()) trace_call(name, nlhs, args);
  if (standalone::interrupt_pending()) broken("an interrupt is pending before the call");
  Outcome o;
  const auto start = std::chrono::steady_clock::now();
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
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "  -> %s%s%s%s in %.1f ms, console %zu chars: %s\n",
                 o.call.failed ? "failed \"" : "ok", escaped(o.call.error).c_str(),
                 o.call.failed ? "\"" : "", o.interrupt_asked ? " (interrupt asked)" : "",
                 took.count(), o.call.console.size(), escaped(o.call.console, 160).c_str());
    if (!o.call.failed && o.call.out[0])
      std::fprintf(stderr, "  -> out[0] %zu x %zu\n", mxGetM(o.call.out[0].get()),
                   mxGetN(o.call.out[0].get()));
    if (!o.call.failed && nlhs == 2 && o.call.out[1] && mxIsDouble(o.call.out[1].get()))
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

namespace {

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

}  // namespace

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
  // Only the ud length text has a line printed before it.
  if (!v.message.empty() && c.console != v.console)
    broken("an argument error printed \"" + escaped(c.console) + "\", not \"" + escaped(v.console) +
           "\"");
  if (v.message.empty() && !c.console.empty() &&
      !(c.console == ud_focus_line(*x.plugin) && c.error == kUdFocusMsg))
    broken("an argument error printed \"" + escaped(c.console) + "\"");
}

namespace {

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
  const std::int64_t nt = expected_rows(x.args[x.plugin->at(Pos::Sampling)].re[3]);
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

}  // namespace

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

namespace {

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

}  // namespace

Outcome ignore_run(const Input& x, const char* model) {
  const Plugin& p = *x.plugin;
  std::vector<const Arg*> args;
  for (std::size_t k = 0; k < p.required(); ++k) args.push_back(&x.args[k]);
  const Arg ignore = text_arg("ignore");
  args.push_back(&ignore);
  if (!model) return run(p.name, 2, args);
  Outcome o;
  under_cell_model(model, [&] { o = run(p.name, 2, args); });
  return o;
}

namespace {

// The same lossless call at the ignore level under the footprint cell model (foot; point the
// call under the point model): it succeeds, and where neither model dropped a cell each column
// adds up to the point model's column (the shares of a cell add up to the cell), to rounding;
// but for the annular array, whose discs' columns are moved and cut.
void footprint_check(const Input& x, const Outcome& point, const Outcome& foot) {
  const Plugin& p = *x.plugin;
  if (point.call.failed && point.call.error == kCtrlC) return;
  if (foot.call.failed && foot.call.error == kCtrlC) return;
  const std::string name = std::string(p.name) + " under the footprint model";
  if (point.call.failed || foot.call.failed) {
    if (point.call.failed != foot.call.failed || point.call.error != foot.call.error)
      broken(name + " fails where the point model does not, or otherwise");
    return;
  }
  if (!foot.call.console.empty()) broken(name + " printed at the ignore level");
  const mxArray* h = point.call.out[0].get();
  const mxArray* g = foot.call.out[0].get();
  if (!g || mxGetM(g) != mxGetM(h) || mxGetN(g) != mxGetN(h)) broken(name + " differs in size");
  const double e0 = mxGetPr(point.call.out[1].get())[0], e1 = mxGetPr(foot.call.out[1].get())[0];
  if (e1 != 0 && e1 != -3) broken(name + ": error value " + std::to_string(e1));
  // The annular array moves its discs' columns by their delays and cuts them to the column, so
  // its sums are not the cells' (in either model).
  if (e0 != 0 || e1 != 0 || p.annular()) return;
  const std::size_t nt = mxGetM(h), no = mxGetN(h);
  // Tiny amplitudes round to the subnormal grid, which no relative tolerance covers. The two
  // models form a cell's amplitude from the same strength n in another order, n / (2 pi r) / dt
  // * 1000 against (n * (1 / r)) * (1000 / (2 pi dt)), and an intermediate that falls below the
  // normal range is off by up to half a step of the grid, an error that the factors after it
  // multiply: by 1000 / dt and 1000 in the point model, by 1000 / (2 pi dt) in the footprint
  // model (the point model's first quotient may round to 0 where the footprint model keeps the
  // amplitude). Each of a cell's (at most nt) shares may then be off by half a step again.
  const Arg& sampling = x.args[static_cast<std::size_t>(p.at(Pos::Sampling))];
  const double amplified = 2 + 1000 * (1 + 2 / std::fabs(sampling.re[2]));
  const double grid = cells_per_point(p, x) * (static_cast<double>(nt) + amplified) * 0x1p-1074;
  for (std::size_t i = 0; i < no; ++i) {
    const double* a = mxGetPr(h) + i * nt;
    const double* b = mxGetPr(g) + i * nt;
    double sa = 0, sb = 0, size = 0;
    for (std::size_t k = 0; k < nt; ++k) {
      sa += a[k];
      sb += b[k];
      size += std::fabs(a[k]) + std::fabs(b[k]);
    }
    if (!std::isfinite(size)) continue;
    if (std::fabs(sa - sb) > 1e-9 * size + grid)
      broken(name + ": column " + std::to_string(i) + " adds up to " + std::to_string(sb) +
             ", the point model's to " + std::to_string(sa));
  }
}

// --- The lossless models: what those of the single elements and of the arrays share.

// The model of the call's family: an element array's, the annular array's or a single element's.
Model lossless_model(const Input& x, const Verdict& verdict) {
  const Plugin& p = *x.plugin;
  if (p.element_array()) return array_model(x, verdict);
  if (p.annular()) return annular_model(x, verdict);
  return single_model(x, verdict);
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

// Bounds on a closed form's, vemba_att's or a delay-and-sum call's work: nt x no samples,
// anscirc's n trapezoids for each of them, and vemba_att's pulse of nt samples (made once even
// without points, and one made between two looks at the interrupt flag).
bool analytic_too_costly(const Plugin& p, const std::vector<Arg>& a) {
  const std::size_t t = static_cast<std::size_t>(p.at(Pos::Timing));
  if (a.size() <= t || !a[0].full_double() || a[0].cols() != 3 || !a[t].full_double() ||
      !a[t].vector_of(2))
    return false;
  const double no = static_cast<double>(a[0].rows());
  const double nt = static_cast<double>(expected_rows(a[t].re[1]));
  if (nt * no > kMaxSamples) return true;
  if (p.family == Family::Att && nt > kAttenuatedBetweenPolls) return true;
  const int n = p.at(Pos::Intervals);
  if (n >= 0 && static_cast<int>(a.size()) > n && a[n].full_double() && a[n].vector_of(1) &&
      static_cast<double>(expected_rows(a[n].re[0])) * nt * no > kMaxTrapezoids)
    return true;
  return false;
}

// The columns of one point's elements: an element array's scratch column per element, the
// annular array's disc and ring columns per radius.
double columns_per_point(const Plugin& p, const std::vector<Arg>& a) {
  if (p.element_array() && a.size() > 2 && a[2].full_double() && a[2].cols() == 3)
    return static_cast<double>(a[2].rows());
  if (p.annular() && a.size() > 1 && a[1].full_double()) return 1.5 * a[1].count();
  return 0;
}

bool too_costly(const Input& x) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  if (p.family == Family::Window) return false;  // bounded once judged
  if (p.analytic() || p.delay_sum()) return analytic_too_costly(p, a);
  if (p.synthetic()) {
    // Only synfoc_p's workers are bounded: a point's work between two looks at the interrupt
    // flag is at most a run of points over every position.
    const int c = p.cpus_at();
    if (c < 0 || static_cast<int>(a.size()) <= c || a.size() < 6 || !a[5].full_double() ||
        !a[c].full_double() || a[c].count() != 1)
      return false;
    const double cpus = a[c].re[0];
    return cpus >= 1 && std::isfinite(cpus) && synfoc_threads(cpus, a[5].rows()) > kMaxThreads;
  }
  const std::size_t s = static_cast<std::size_t>(p.at(Pos::Sampling));
  const std::size_t mat = static_cast<std::size_t>(p.at(Pos::Material));
  if (a.size() <= s) return false;
  if (!a[0].full_double() || a[0].cols() != 3 || !a[s].full_double() || a[s].count() != 4)
    return false;
  const double no = static_cast<double>(a[0].rows());
  const double nt = static_cast<double>(expected_rows(a[s].re[3]));
  if (nt * no > kMaxSamples) return true;
  const int c = p.cpus_at();
  double threads = 1;
  if (c >= 0 && static_cast<int>(a.size()) > c && a[c].full_double() && a[c].count() == 1) {
    const double cpus = a[c].re[0];
    if (cpus >= 1) threads = std::min(std::trunc(cpus), no);
    if (threads > kMaxThreads) return true;
  }
  // Each attenuated cell costs a transform of nt samples, and the interrupt flag is looked at
  // after each such cell: a call that is slow to end after its interrupt is a finding (-timeout).
  const bool attenuated =
      a.size() > mat && a[mat].full_double() && a[mat].count() == 3 && a[mat].re[2] != 0;
  if (attenuated && nt > kAttenuatedBetweenPolls) return true;
  // An array's point, once begun, visits all its elements: after an interrupt each still clears
  // and adds its column and visits a row of cells (an attenuated one pulse of them). The annular
  // array holds two columns per radius in every copy of its driver (the calling thread's and
  // each worker's). Without points nothing of this is due.
  const double columns = columns_per_point(p, a);
  if (no > 0 && columns * (2 * nt + 4096 + (attenuated ? 16 * nt : 0)) > kAfterInterrupt)
    return true;
  if (no > 0 && p.annular() && (threads + 2) * columns * nt > kAnnularColumns) return true;
  return false;
}

// Small enough to run twice more and to model: the cells of every point, with their pulses when
// attenuated, and an array's columns.
bool twin_affordable(const Input& x) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const Arg& sampling = a[static_cast<std::size_t>(p.at(Pos::Sampling))];
  const Arg& material = a[static_cast<std::size_t>(p.at(Pos::Material))];
  const double no = static_cast<double>(a[0].rows());
  const double cells = no * cells_per_point(p, x);
  const double nt = static_cast<double>(expected_rows(sampling.re[3]));
  if (!(cells <= kTwinCells)) return false;
  if (material.re[2] != 0 && cells * std::max(nt, 1.0) > 1048576) return false;
  if (!(no * columns_per_point(p, a) * nt <= kTwinColumns)) return false;
  if (!p.threaded() && std::min(std::trunc(x.twin_cpus), no) > kMaxThreads) return false;
  return true;
}

}  // namespace
}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fuzz;
  Bytes in(data, size);
  const Input x = read_input(in);
  if (x.too_big) return 0;
  if (x.plugin->signal()) {
    run_signal(x);
    return 0;
  }
  if (x.plugin->family == Family::CellModel) {
    run_cellmodel(x);
    return 0;
  }
  if (x.plugin->echo()) {
    run_echo(x);
    return 0;
  }
  if (too_costly(x)) return 0;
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
  if (x.plugin->analytic()) {
    check_analytic(x, v, o);
    return 0;
  }
  if (x.plugin->delay_sum()) {
    check_delay_sum(x, v, o);
    return 0;
  }
  if (x.plugin->synthetic()) {
    check_synfoc(x, v, o);
    return 0;
  }
  check_call(x, v, o);
  if (x.twin && v.kind == Verdict::Valid && twin_affordable(x)) {
    if (x.args[static_cast<std::size_t>(x.plugin->at(Pos::Material))].re[2] == 0) {
      model_check(x, v, o);
      single_check(x, v);
      const Outcome point = ignore_run(x), foot = ignore_run(x, "footprint");
      footprint_check(x, point, foot);
      exact_check(x, v, point, foot);
    }
    twin_check(x, v, o);
  }
  return 0;
}
