// libFuzzer target: every entry of the standalone host (the rectangular, circular, line and
// focused pistons, the spherical caps and the cylinders, vemba_apodwin, the arrays of
// rectangles, discs and cylinders and the annular array, serial and threaded, the closed-form
// pistons anrect, ancirc and anscirc, vemba_att, the delay-and-sum plug-ins bfsum and
// bfsum_arr, synthetic aperture focusing, synfoc and synfoc_p, the signal plug-ins mtconv,
// mtcopy, mtfftconv and mtsumfftconv, and the cell model setting vemba_cellmodel) called with
// argument lists built from the fuzzer's bytes, checking what every call must keep.
//
// Input layout (bytes are read from the front; a missing byte reads as 0, and 0 everywhere picks
// the first, ordinary choice, so that an empty input is a valid one-point vembarect call):
//   h0         % 42: the entry, in the order of the table of plug-ins below (0 vembarect,
//              1 vembarect_p, 2 vembacirc, 3 vembacirc_p, 4 vembaline, 5 vembaline_p,
//              6 vembarect_f, 7 vembarect_f_p, 8 vembacirc_f, 9 vembacirc_f_p, 10 vemba_apodwin,
//              11 vembasphere_f, 12 vembasphere_d, 13 vembasphere_f_p, 14 vembasphere_d_p,
//              15 vembacylind_f, 16 vembacylind_d, 17 vembacylind_f_p, 18 vembacylind_d_p,
//              19 vemba_arr_rect, 20 vemba_arr_rect_p, 21 vemba_arr_circ, 22 vemba_arr_circ_p,
//              23 vemba_arr_cylind_f, 24 vemba_arr_cylind_d, 25 vemba_arr_cylind_f_p,
//              26 vemba_arr_cylind_d_p, 27 vemba_arr_annu, 28 vemba_arr_annu_p, 29 anrect,
//              30 ancirc, 31 anscirc, 32 vemba_att, 33 bfsum, 34 bfsum_arr, 35 synfoc,
//              36 synfoc_p, 37 mtconv, 38 mtcopy, 39 mtfftconv, 40 mtsumfftconv,
//              41 vemba_cellmodel; the last thirteen were appended, so that the bytes 0 .. 28,
//              then 0 .. 32, 0 .. 34, 0 .. 36 and 0 .. 40, keep their entry).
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
//              "", "Footprint", "footprint ", "pointfootprint", "x").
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
//              the awkward numbers) and a block of their counts or a row or a column off.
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
// and the warnings of the model computed here cell by cell for its family (a cap's cells with
// their corner heights, areas and facing and shadow rules; a cylinder's rows in arc angle with
// their visibility; an array's elements each with its focusing and steering delay and weight,
// its cells in a column of their own added in element order; the annular array's discs, its rings
// as their differences moved trunc(w / dt) + 1 samples by their delay w, every sample that lands
// in the column kept, and weighted). A lossless call of one element at the origin with every
// method "off" is also held to the single element: a cylinder array to the bits of vembacylind_f
// or vembacylind_d, the annular array with one radius to vembacirc's SIR one sample later (to
// within 1e-9 of the column's largest sample). Under the footprint cell model the same lossless
// call at the ignore level succeeds, and where neither model dropped a cell each column adds up
// to the point model's column to 1e-9 of its magnitudes (but for the annular array's moved
// discs). vemba_apodwin fails with the exact text of the
// first wrong argument and otherwise gives an n x 1 column with the bits of the window formula of
// its help text. anrect, ancirc, anscirc and vemba_att fail with the exact text of the first
// wrong count or argument (anscirc's trapezoid count a scalar, finite, and at least 1 once
// truncated, NaN as 0), print nothing, and otherwise never fail but by an interrupt; they give an
// nt x no real double matrix (0 x no when nt < 1); on ordinary arguments (finite points, z > 0
// for the closed forms, dt and cp positive, every value 0 or of a magnitude within 1e-100 ..
// 1e100, alpha within 0 .. 1e6) the closed forms give no sample that is not a number, and each
// of vemba_att's columns sums to 1 within 1e-9 when nt >= 1. bfsum and bfsum_arr fail with the
// exact text of the first wrong count or argument (bfsum_arr's focusing, steering and
// apodization arguments one position before the arrays', with its own texts), and otherwise
// never fail but by a stop (an empty error after one line) or an interrupt; they print only
// "Delay out of bounds" lines (an offset never 0) and, bfsum_arr, "Centroid out of bounds" lines
// (offset 0 when there is no centroid), and give an nt x no real double matrix whose columns
// hold a single 1 or nothing, with an error value that agrees with the level and the delay lines
// (at "warn" as many empty columns as bfsum's delay lines or bfsum_arr's centroid lines); with
// no x (elements + nt) <= 2^22 the bits, the lines and the error value of the model computed
// here from their help texts (each point's or element's sample rounded to even, the weighted
// impulses' centroid S1 / S0). synfoc and synfoc_p fail with the exact text of the first wrong
// count or argument (a CPU count that is not finite or below 1 once truncated), print nothing
// but, for synfoc_p after an interrupt, one bail-out line per worker at most, each naming a
// slice of min(cpus, no) workers; otherwise they never fail but by an interrupt and give a
// no x 1 real double column, with no x N <= 2^22 the bits of the sum of their help text computed
// here position by position, and on the compared inputs the bits of their twin.
//
//
// The signal plug-ins fail with the exact text of the first wrong count, form or argument in the
// order of their help texts and code (a mode or wisdom read up to its first NUL; a target that is
// no real double matrix, of another shape, or the array of A or B; mtcopy's ranges truncated
// where tested, a last element below the first or NaN, any element beyond the destination), print
// nothing and change no argument; a valid call never fails but by an interrupt (with at most one
// bail-out line per worker, naming its slice of columns, or mtconv's, mtfftconv's and
// mtsumfftconv's serial line on one worker) or, for an imported text that is no wisdom exported
// here and none of the known fakes, FFTW's refusal. Otherwise they print nothing, change no
// argument but the target, give no output in place and an (M + K - 1) x N real double matrix
// otherwise (and with two outputs a text that passes the wisdom-format test, kept for later
// calls), and with at most 2^21 products: mtconv the bits of the help text's plain loop (i outer,
// j inner, y = p + y or y - p, NaN for NaN), mtfftconv and mtsumfftconv the direct convolution
// (their sum over the pages) within 1e-9 sum |a| sum |b| of each column's terms, 1e-300 more,
// and the rounding of "+=" or "-=", where every term is finite and those sums at most 1e300;
// mtcopy its destination with the block's first rows in the region, the rest as it was. An
// interrupted call leaves each target column as it was or as modelled. On another CPU count the
// same bits, but for an FFT call that forgets the wisdom once measured planning is on (a plan
// chosen by timing may differ): then within the tolerance; with two outputs, the exported wisdom
// passed back gives the same bits too. The fuzzer follows each FFT plug-in's
// planning rigor (measured from its first call with two outputs), and the process plans with
// FFTW's time limit at 2 ms, a host setting, so that measuring stays quick.
//
// vemba_cellmodel fails with the exact text of the first wrong count or argument (a model name
// read as an option text: exact, up to a NUL, fewer than 56 characters) and leaves the
// environment as it was; otherwise it prints nothing, writes the model named (if any) into
// VEMBA_CELL_MODEL, and gives the model in force before the call as a text row (what the
// environment read as: "footprint" for exactly that, "point" for anything else or nothing) when
// an output is asked for or no argument is given, and no output otherwise. The fuzzer puts its
// own environment back after each such call, so that every other call runs under the model it
// is judged by.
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

#include <fftw3.h>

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
constexpr double kAfterInterrupt = 67108864;           // 2^26: an array point's work after one
constexpr double kAnnularColumns = 33554432;           // 2^25 doubles of annular columns
constexpr double kTwinColumns = 4194304;               // 2^22 column samples over all points
constexpr double kMaxTrapezoids = 16777216;            // 2^24: anscirc's n x nt x no
constexpr double kSynfocReadings = 4194304;            // 2^22: points x A-scans modelled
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
  // The arrays.
  Centres,       // N x 3 element centres
  ArrMethod,     // the focusing method of the element arrays
  ElementFocal,  // F, or one delay per element (per radius) for "ud"
  Steer,         // the steering method
  Angles,        // [theta phi]
  Apod,          // the apodization method
  Weights,       // one weight per element (per radius), read for "ud" only
  ApodParam,     // the apodization parameter p
  Radii,         // the annular array's radii
  AnnuMethod,    // the annular array's focusing method
  // The closed forms and vemba_att.
  AnSides,     // [a b], only its shape tested
  AnRadius,    // R, only its shape tested
  Timing,      // [dt nt]
  AnMaterial,  // [v cp]
  Intervals,   // anscirc's trapezoid count n
  AttMedium,   // vemba_att's [cp alpha]
  // The delay-and-sum plug-ins (with Points, Timing, Delay, Level and the arrays' positions).
  SoundSpeed,  // cp alone
  // Synthetic aperture focusing (with Points and Cpus).
  BScan,          // M x N, one A-scan per column
  ScanPositions,  // N x 3 transducer positions
  ScanDelay,      // one delay, or one per A-scan
  ScanDt,         // dt alone
  ScanSpeed,      // cp alone, with its own text
  Aperture,       // the aperture width a
  ImagePoints,    // no x 3 observation points, up to more than one chunk of them
  // The signal plug-ins (with Cpus).
  SigSignals,      // M x N signals, one per column
  SigKernel,       // a kernel vector (row or column) or a K x N kernel matrix
  SigTarget,       // the (M + K - 1) x N in-place target, or a wisdom text
  SigText,         // a mode ("=", "+=", "-=") or a wisdom text
  SigPages,        // M x N x L pages
  SigPageKernels,  // K x L page kernels
  CopyDest,        // mtcopy's M1 x N1 destination
  CopyRows,        // [R1 R2]
  CopyCols,        // [C1 C2]
  CopyBlock,       // the block written
  // vemba_cellmodel.
  CellModelName,  // "point" or "footprint"
};

enum class Family {
  Rect,
  Disc,
  Line,
  RectF,
  DiscF,
  SphereF,
  SphereD,
  CylindF,
  CylindD,
  Window,
  ArrRect,
  ArrCirc,
  ArrCylindF,
  ArrCylindD,
  Annular,
  AnRect,   // anrect
  AnCirc,   // ancirc
  AnSCirc,  // anscirc
  Att,      // vemba_att
  Bfsum,     // bfsum
  BfsumArr,  // bfsum_arr
  Synfoc,    // synfoc and synfoc_p
  Conv,        // mtconv
  Copy,        // mtcopy
  FftConv,     // mtfftconv
  SumFftConv,  // mtsumfftconv
  CellModel,   // vemba_cellmodel
};

const char kUnknownLevel[] = "Unknown error level!";
const char kPointsMsg[] = "Argument 1 must be a (number of observation points) x 3 matrix!";

// The texts in which the arrays differ (the annular array has no centres, steering or angles).
struct ArrayTexts {
  const char* centres;  // argument 3 without 3 columns
  const char* focal;    // a focal distance that is not one value
  const char* steer;    // an unknown steering method
  const char* angles;   // steering angles that are not two values
  const char* apod;     // an unknown apodization method
};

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
  const char* points_msg = kPointsMsg;    // argument 1 without 3 columns
  const ArrayTexts* array = nullptr;      // the arrays' own texts

  bool focused() const { return family == Family::RectF || family == Family::DiscF; }
  bool cap() const { return family == Family::SphereF || family == Family::SphereD; }
  bool cylinder() const { return family == Family::CylindF || family == Family::CylindD; }
  bool concave() const {
    return family == Family::SphereF || family == Family::CylindF || family == Family::ArrCylindF;
  }
  bool element_array() const {
    return family == Family::ArrRect || family == Family::ArrCirc || family == Family::ArrCylindF ||
           family == Family::ArrCylindD;
  }
  bool arr_cylinder() const { return family == Family::ArrCylindF || family == Family::ArrCylindD; }
  bool annular() const { return family == Family::Annular; }
  // The closed forms and vemba_att: one output, no level, no twin, no cells.
  bool analytic() const {
    return family == Family::AnRect || family == Family::AnCirc || family == Family::AnSCirc ||
           family == Family::Att;
  }
  // bfsum and bfsum_arr: no twin, no cells; an optional error level.
  bool delay_sum() const { return family == Family::Bfsum || family == Family::BfsumArr; }
  // synfoc and synfoc_p: twins of each other, no level, no cells, one output.
  bool synthetic() const { return family == Family::Synfoc; }
  // The signal plug-ins: layouts and checks of their own; each is its own twin on another CPU
  // count.
  bool signal() const {
    return family == Family::Conv || family == Family::Copy || family == Family::FftConv ||
           family == Family::SumFftConv;
  }
  bool fft() const { return family == Family::FftConv || family == Family::SumFftConv; }
  // The index of the argument in the position, or -1.
  int at(Pos pos) const {
    for (std::size_t k = 0; k < args.size(); ++k)
      if (args[k] == pos) return static_cast<int>(k);
    return -1;
  }
  int cpus_at() const { return at(Pos::Cpus); }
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

const char kElementSidesFinite[] = "Argument 2 must hold finite element sides!";
const char kElementRadiusFinite[] = "Argument 2 must hold a finite element radius!";
const char kElementCylFinite[] = "Argument 2 must hold a finite element size and radius!";
const char kElementsTooFine[] = "Argument 4 holds cell sizes dx and dy too small for the elements!";
const char kArrChordF[] =
    "Error in vemba_arr_cylind_f: the y-size, b, must be less than the diameter 2R!";
const char kArrChordD[] =
    "Error in vemba_arr_cylind_d: the y-width, b, must be less than the diameter 2R!";
const char kRadiiShape[] = "Argument 2 must a vector (number of array elements)";
const char kAnnularPointsMsg[] =
    "Argument 1 to vemba_arr_annu must be a (number of observation points) x 3 matrix!";
const char kCentres2[] = "Argument 3  must a (number of array elements) x 3 matrix!";
const ArrayTexts kRectTexts{kCentres2, "Argument 8  must be a scalar!",
                            "Unknown beamsteering method!",
                            "Argument 10 must be a vector of length 2!", "Unknown apodization!"};
const ArrayTexts kCircTexts{"Argument 3 must a (number of array elements) x 3 matrix!",
                            "Argument 8 to must be a scalar!", "Unknown beamsteering method!",
                            "Argument 10 must be a vector of length 2!",
                            "Unknown apodization method!"};
const ArrayTexts kCylindFTexts{
    kCentres2, "Argument 8 must be a scalar!", "Unknown beamsteering method!",
    "Argument 10  must be a vector of length 2!", "Unknown apodization method!"};
const ArrayTexts kCylindDTexts{
    kCentres2, "Argument 8 must be a scalar!", "Unknown beamsteering  method!",
    "Argument 10 must be a vector of length 2!", "Unknown apodization method!"};
const ArrayTexts kCylindPTexts = kCylindFTexts;
const ArrayTexts kAnnularTexts{nullptr, "Argument 7 must be a scalar!", nullptr, nullptr,
                               "Unknown apodization method!"};
// bfsum_arr's element laws start at argument 6: argument 2 holds the centres (without a "be"),
// argument 7 F (with a stray "to"), argument 9 the angles.
const ArrayTexts kBfsumArrTexts{"Argument 2 must a (number of array elements) x 3 matrix!",
                                "Argument 7 to must be a scalar!", "Unknown beamsteering method!",
                                "Argument 9 must be a vector of length 2!",
                                "Unknown apodization method!"};

// synfoc's and synfoc_p's texts.
const char kScanPositionsMsg[] = "Arg 2 must be a (number of transducer positions) x 3 matrix!";
const char kScanDelayMsg[] =
    "Argument 3 (delay(s)) must be a scalar or a vector with a length equal to the number of "
    "A-scans!";
const char kScanDtMsg[] = "Argument 4 (temporal sampling period) must be a scalar";
const char kScanSpeedMsg[] = "Argument 5 (sound speed) must be a scalar!";
const char kSynfocPointsMsg[] = "Argument 6 must be a (number of observation points) x 3 matrix!";
const char kApertureMsg[] = "Argument 7 must be a scalar!";

using P = Pos;

// The arguments of an element array with the element geometry at position 2.
std::vector<Pos> array_args(Pos geometry, bool threaded) {
  std::vector<Pos> a{P::Points,   geometry,     P::Centres,      P::Sampling, P::Delay,
                     P::Material, P::ArrMethod, P::ElementFocal, P::Steer,    P::Angles,
                     P::Apod,     P::Weights,   P::ApodParam};
  if (threaded) a.push_back(P::Cpus);
  a.push_back(P::Level);
  return a;
}
std::vector<Pos> annular_args(bool threaded) {
  std::vector<Pos> a{P::Points,     P::Radii,        P::Sampling, P::Delay,   P::Material,
                     P::AnnuMethod, P::ElementFocal, P::Apod,     P::Weights, P::ApodParam};
  if (threaded) a.push_back(P::Cpus);
  a.push_back(P::Level);
  return a;
}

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
      // The arrays: 13 arguments (14 threaded) and the error level. Their count texts name each
      // plug-in; argument 3's text has two blanks after the 3 but for the discs, argument 8's
      // has two blanks for the rectangles and a stray "to" for the discs; a blank before "!" in
      // the discs' output-count texts; the convex serial cylinder's steering text has two blanks,
      // the concave and the threaded cylinders' angle texts two. The cylinders' chord texts name
      // the serial plug-in and end without a newline.
      {"vemba_arr_rect", "vemba_arr_rect_p", Family::ArrRect, array_args(P::Sides, false), 2,
       "vemba_arr_rect requires 13 or 14 input arguments!",
       "Too many output arguments for vemba_arr_rect!", "Argument 2 must be a vector of length 2!",
       kElementSidesFinite, kElementsTooFine, kUnknownLevel, nullptr, kPointsMsg, &kRectTexts},
      {"vemba_arr_rect_p", "vemba_arr_rect", Family::ArrRect, array_args(P::Sides, true), 2,
       "vemba_arr_rect_p requires 14 or 15 input arguments!",
       "Too many output arguments for vemba_arr_rect_p!",
       "Argument 2 must be a vector of length 2!", kElementSidesFinite, kElementsTooFine,
       kUnknownLevel, nullptr, kPointsMsg, &kRectTexts},
      {"vemba_arr_circ", "vemba_arr_circ_p", Family::ArrCirc, array_args(P::Radius, false), 2,
       "vemba_arr_circ requires 13 or 14 input arguments!",
       "Too many output arguments for vemba_arr_circ !", kScalar2, kElementRadiusFinite,
       kElementsTooFine, kUnknownLevel, nullptr, kPointsMsg, &kCircTexts},
      {"vemba_arr_circ_p", "vemba_arr_circ", Family::ArrCirc, array_args(P::Radius, true), 2,
       "vemba_arr_circ_p requires 14 or 15 input arguments!",
       "Too many output arguments for vemba_arr_circ_p !", kScalar2, kElementRadiusFinite,
       kElementsTooFine, kUnknownLevel, nullptr, kPointsMsg, &kCircTexts},
      {"vemba_arr_cylind_f", "vemba_arr_cylind_f_p", Family::ArrCylindF,
       array_args(P::Cylinder, false), 2, "vemba_arr_cylind_f requires 13 or 14 input arguments!",
       "Too many output arguments for vemba_arr_cylind_f!", kCylShape, kElementCylFinite,
       kElementsTooFine, kUnknownLevel, kArrChordF, kPointsMsg, &kCylindFTexts},
      {"vemba_arr_cylind_d", "vemba_arr_cylind_d_p", Family::ArrCylindD,
       array_args(P::Cylinder, false), 2, "vemba_arr_cylind_d requires 13 or 14 input arguments!",
       "Too many output arguments for vemba_arr_cylind_d!", kCylShape, kElementCylFinite,
       kElementsTooFine, kUnknownLevel, kArrChordD, kPointsMsg, &kCylindDTexts},
      {"vemba_arr_cylind_f_p", "vemba_arr_cylind_f", Family::ArrCylindF,
       array_args(P::Cylinder, true), 2, "vemba_arr_cylind_f_p requires 14 or 15 input arguments!",
       "Too many output arguments for vemba_arr_cylind_f_p!", kCylShape, kElementCylFinite,
       kElementsTooFine, kUnknownLevel, kArrChordF, kPointsMsg, &kCylindPTexts},
      {"vemba_arr_cylind_d_p", "vemba_arr_cylind_d", Family::ArrCylindD,
       array_args(P::Cylinder, true), 2, "vemba_arr_cylind_d_p requires 14 or 15 input arguments!",
       "Too many output arguments for vemba_arr_cylind_d_p!", kCylShape, kElementCylFinite,
       kElementsTooFine, kUnknownLevel, kArrChordD, kPointsMsg, &kCylindPTexts},
      // The annular array: 10 arguments (11 threaded) and the error level; argument 1's text
      // names the serial plug-in in both.
      {"vemba_arr_annu", "vemba_arr_annu_p", Family::Annular, annular_args(false), 2,
       "vemba_arr_annu requires 10 or 11 input arguments!",
       "Too many output arguments for vemba_arr_annu!", kRadiiShape,
       "Argument 2 must hold finite radii!",
       "Argument 3 holds cell sizes dx and dy too small for the radii!", kUnknownLevel, nullptr,
       kAnnularPointsMsg, &kAnnularTexts},
      {"vemba_arr_annu_p", "vemba_arr_annu", Family::Annular, annular_args(true), 2,
       "vemba_arr_annu_p requires 11 or 12 input arguments!",
       "Too many output arguments for vemba_arr_annu_p!", kRadiiShape,
       "Argument 2 must hold finite radii!",
       "Argument 3 holds cell sizes dx and dy too small for the radii!", kUnknownLevel, nullptr,
       kAnnularPointsMsg, &kAnnularTexts},
      // The closed forms and vemba_att, appended so that the entries above keep their bytes:
      // exactly their argument count, at most one output, no error level and no twin.
      {"anrect",
       nullptr,
       Family::AnRect,
       {P::Points, P::AnSides, P::Timing, P::Delay, P::AnMaterial},
       1,
       "anrect requires 5 input arguments!",
       "Too many output arguments for anrect!",
       "Argument 2 must be a two element vector!",
       "",
       ""},
      {"ancirc",
       nullptr,
       Family::AnCirc,
       {P::Points, P::AnRadius, P::Timing, P::Delay, P::AnMaterial},
       1,
       "ancirc requires 5 input arguments!",
       "Too many output arguments for ancirc!",
       kScalar2,
       "",
       ""},
      {"anscirc",
       nullptr,
       Family::AnSCirc,
       {P::Points, P::AnRadius, P::Timing, P::Delay, P::AnMaterial, P::Intervals},
       1,
       "anscirc requires 6 input arguments!",
       "Too many output arguments for anscirc!",
       kScalar2,
       "",
       ""},
      {"vemba_att",
       nullptr,
       Family::Att,
       {P::Points, P::Timing, P::Delay, P::AttMedium},
       1,
       "vemba_att requires 4 input arguments!",
       "vemba_att requires one output argument!",
       "",
       "",
       ""},
      // The delay-and-sum plug-ins, appended after them: no twin; a blank before "!" in
      // bfsum_arr's output-count text.
      {"bfsum",
       nullptr,
       Family::Bfsum,
       {P::Points, P::Timing, P::Delay, P::SoundSpeed, P::Level},
       2,
       "bfsum requires 4 or 5 input arguments!",
       "Too many output arguments for bfsum!",
       "",
       "",
       ""},
      {"bfsum_arr",
       nullptr,
       Family::BfsumArr,
       {P::Points, P::Centres, P::Timing, P::Delay, P::SoundSpeed, P::ArrMethod, P::ElementFocal,
        P::Steer, P::Angles, P::Apod, P::Weights, P::ApodParam, P::Level},
       2,
       "bfsum_arr requires 12 or 13 input arguments!",
       "Too many output arguments for bfsum_arr !",
       "",
       "",
       "",
       kUnknownLevel,
       nullptr,
       kPointsMsg,
       &kBfsumArrTexts},
      // Synthetic aperture focusing, appended after them: exactly their argument count, one
      // output, no error level.
      {"synfoc",
       "synfoc_p",
       Family::Synfoc,
       {P::BScan, P::ScanPositions, P::ScanDelay, P::ScanDt, P::ScanSpeed, P::ImagePoints,
        P::Aperture},
       1,
       "synfoc requires 7 input arguments!",
       "Too many output arguments for synfoc!",
       kScanPositionsMsg,
       "",
       "",
       kUnknownLevel,
       nullptr,
       kSynfocPointsMsg},
      {"synfoc_p",
       "synfoc",
       Family::Synfoc,
       {P::BScan, P::ScanPositions, P::ScanDelay, P::ScanDt, P::ScanSpeed, P::ImagePoints,
        P::Aperture, P::Cpus},
       1,
       "synfoc_p requires 8 input arguments!",
       "Too many output arguments for synfoc_p!",
       kScanPositionsMsg,
       "",
       "",
       kUnknownLevel,
       nullptr,
       kSynfocPointsMsg},
      // The signal plug-ins, appended after them: argument counts and layouts of their own (see
      // the top), no error level and no twin of another name.
      {"mtconv",
       nullptr,
       Family::Conv,
       {P::SigSignals, P::SigKernel, P::Cpus, P::SigTarget, P::SigText},
       1,
       "mtconv requires 3 to 5 input arguments!",
       "Too many output arguments for mtconv!",
       "",
       "",
       ""},
      {"mtcopy",
       nullptr,
       Family::Copy,
       {P::CopyDest, P::CopyRows, P::CopyCols, P::CopyBlock, P::Cpus},
       0,
       "mtcopy requires 5 input arguments!",
       "Too many output arguments for mtcopy, none required!",
       "",
       "",
       ""},
      {"mtfftconv",
       nullptr,
       Family::FftConv,
       {P::SigSignals, P::SigKernel, P::Cpus, P::SigTarget, P::SigText, P::SigText},
       2,
       "mtfftconv requires 3 to 6 input arguments!",
       "Too many output arguments for mtfftconv!",
       "",
       "",
       ""},
      {"mtsumfftconv",
       nullptr,
       Family::SumFftConv,
       {P::SigPages, P::SigPageKernels, P::Cpus, P::SigTarget, P::SigText},
       2,
       "mtsumfftconv requires 3 to 5 input arguments!",
       "Too many output arguments for mtsumfftconv!",
       "",
       "",
       ""},
      // The process-wide cell model, appended after them: no argument or one, at most one
      // output.
      {"vemba_cellmodel",
       nullptr,
       Family::CellModel,
       {P::CellModelName},
       1,
       "vemba_cellmodel takes at most one input argument!",
       "vemba_cellmodel requires at most one output argument!",
       "",
       "",
       ""},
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
    "stop",     "warn",     "ignore", "off",    "x",       "y",  "xy",  "x+y",
    "triangle", "gauss",    "raised", "simply", "clamped", "ud", "xy+", "offf",
    "X",        "Triangle", "Stop",   "",       "x-y",     "yx", "of",  "gaus",
    "clamped ", "x+y+",     "none",   "user",   "on",      "On", "ud ", "xyz"};
const std::vector<std::string> kArrMethods{"off", "x", "y", "xy", "x+y", "ud"};
const std::vector<std::string> kSteers{"off", "x", "y", "xy"};
const std::vector<std::string> kApods{"off",    "ud",     "triangle", "gauss",
                                      "raised", "simply", "clamped"};
const std::vector<std::string> kAnnuMethods{"off", "on", "ud"};
const std::vector<std::string> kCellModels{"point", "footprint"};
constexpr int kApodUd = 1;  // "ud" in kApods
// The texts of the signal plug-ins: their modes, wisdom (kExportedWisdom stands for the latest
// text an FFT plug-in exported), texts that pass the wisdom-format test and are no wisdom, and
// near misses of both.
const char kExportedWisdom[] = "\x01(the exported wisdom)";
const char kJunkWisdom[] = "(fftw_wisdom junk)";
const char kZeroWisdom[] = "(fftw-3.3.10 fftw_wisdom #x0 #x0 #x0 #x0\n)";
const std::vector<std::string> kSignalTexts{
    "=",  "+=",  "-=",  kExportedWisdom, kJunkWisdom, kZeroWisdom,     "fftw_wisdom", "==",
    "+=x", " +=", "*=", "",              "(fftw_wisdom)", "+ ="};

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
  Sample,     // a B-scan sample
  ScanX,      // transducer positions
  ScanY,
  ScanZ,
  ScanDelay,  // an A-scan's start time, us
  ScanDt,
  Aperture,
  // The signal plug-ins.
  Signal,  // a signal sample
  Kernel,  // a kernel sample
  Prior,   // what an in-place target or mtcopy's destination holds before the call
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
  static const std::vector<double> signal{1,    -1,  0.5,  2,  0,   3,  -0.0, 0.25,
                                          -2,   1e-3, 7,   1e3, -0.5, 10, 1.5,  -3};
  static const std::vector<double> kernel{1, 0.5, -1, 0.25, 2, 0, 1.5, -0.5, 3, 0.1, -2, 1e-3};
  // A -0 that "+=" or "-=" with a zero term would turn into +0.
  static const std::vector<double> prior{0.25, 0, -0.0, 1, -1, 0.5, 1e3, 3};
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
  // The signal plug-ins: argument alias_t is passed as the very array of argument alias_s (its
  // description a copy of that one's), when both are set.
  int alias_t = -1, alias_s = -1;
  // vemba_cellmodel: the environment the call starts from, an index into kPriorModels.
  int prior = 0;
  // The array passed at position k.
  const Arg& passed(std::size_t k) const {
    return static_cast<int>(k) == alias_t ? args[static_cast<std::size_t>(alias_s)] : args[k];
  }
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

// What the arguments read so far tell the later ones.
struct Context {
  std::size_t points = 1;    // rows of argument 1
  std::size_t elements = 1;  // rows of the element centres, or the number of radii
  bool ud = false;           // the focusing method read is "ud"
  std::size_t scans = 1;     // A-scans of a B-scan (its columns)
  // The signal plug-ins: M, N, K and L as read so far, mtcopy's destination and block.
  std::size_t sig_rows = 1, sig_cols = 1, kernel = 1, pages = 1;
  std::size_t dest_rows = 1, dest_cols = 1, block_rows = 1, block_cols = 1;
};

// The ordinary dimensions of a position, then optionally transposed or given a trailing 1.
std::vector<mwSize> natural_dims(Bytes& in, Pos pos, const Context& ctx) {
  static const mwSize rows[] = {1, 2, 3, 5, 10, 0, 4, 7, 16, 31, 64, 100, 200, 1000, 8, 1};
  static const mwSize elements[] = {1, 2, 3, 4, 5, 8, 16, 0, 7, 10, 32, 64, 1, 2, 3, 128};
  static const mwSize radii[] = {1, 3, 5, 2, 0, 7, 4, 9, 1, 3, 5, 11, 6, 3, 1, 5};
  // A-scan lengths (none, too short for a reading, up to 4096 samples) and counts.
  static const mwSize samples[] = {1000, 500, 100, 4, 3, 2, 1, 0, 2000, 10, 50, 420, 4096, 200, 5, 64};
  static const mwSize scans[] = {31, 16, 1, 3, 0, 8, 64, 2, 5, 10, 32, 7, 61, 100, 4, 21};
  // The image's points: those of the other plug-ins, and more than the 2^14 points that synfoc
  // orders at a time.
  static const mwSize image_rows[] = {1,  2,   3,   5,    10,    0,    4, 7,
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
  const mwSize n = static_cast<mwSize>(ctx.elements);
  std::vector<mwSize> dims;
  switch (pos) {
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

Role element_role(Pos pos, std::size_t j, std::size_t rows, bool ud) {
  switch (pos) {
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
std::vector<double> fill(Bytes& in, Pos pos, std::size_t rows, std::size_t count, bool ud = false) {
  const std::uint8_t f = in.byte();
  const std::size_t explicit_count = std::min<std::size_t>(f & 7, count);
  const int pattern = (f >> 3) & 3;
  const int pokes = (f >> 5) & 7;
  std::vector<double> v(count);
  for (std::size_t j = 0; j < explicit_count; ++j) v[j] = value(in, element_role(pos, j, rows, ud));
  std::size_t individually = 0;
  // The y and z of a line scan, each read once when first needed.
  double line_at[3] = {0, 0, 0};
  bool line_read[3] = {false, false, false};
  for (std::size_t j = explicit_count; j < count; ++j) {
    const Role role = element_role(pos, j, rows, ud);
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
        } else if (pos == Pos::Centres && role == Role::CentreX) {
          // Elements 1 mm apart on the x axis, centred on the origin.
          v[j] = static_cast<double>(j) - static_cast<double>(rows - 1) / 2;
        } else if (pos == Pos::Radii) {
          // Ascending radii 1, 2, 3, ... mm: a centre disc and rings.
          v[j] = static_cast<double>(j + 1);
        } else if (pos == Pos::Centres) {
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
        } else if (pos == Pos::SigSignals || pos == Pos::SigPages) {
          // Three decimals in [-1, 1), no two neighbours alike: sums that round.
          v[j] = static_cast<double>((j * 7919 + 13) % 2003) / 1000 - 1;
        } else if (pos == Pos::SigKernel || pos == Pos::SigPageKernels) {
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
    v[j] = value(in, element_role(pos, j, rows, ud));
  }
  return v;
}

// What the fuzzer knows of the FFT plug-ins' state, which lasts as long as the process: whether
// each plans with FFTW_MEASURE (from its first call with two outputs on), the latest wisdom text
// one of them exported, and the texts exported lately (genuine wisdom, which FFTW takes back).
struct FftState {
  bool measured[2] = {false, false};  // mtfftconv, mtsumfftconv
  std::string wisdom;
  std::vector<std::string> genuine;
  void exported(const std::string& text) {
    wisdom = text;
    if (std::find(genuine.begin(), genuine.end(), text) != genuine.end()) return;
    if (genuine.size() >= 32) genuine.erase(genuine.begin());
    genuine.push_back(text);
  }
  bool is_genuine(const std::string& text) const {
    return std::find(genuine.begin(), genuine.end(), text) != genuine.end();
  }
};

FftState& fft_state() {
  static FftState* s = new FftState;  // lives as long as the process
  return *s;
}

std::string text_of_array(const mxArray* a) {
  std::vector<char> buffer(mxGetNumberOfElements(a) + 1, '\0');
  mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
  return std::string(buffer.data());
}

// The latest wisdom text an FFT plug-in exported; before any, the text of [y, w] = mtfftconv(1, 1,
// 1), which switches mtfftconv to measured planning.
std::string exported_wisdom() {
  FftState& s = fft_state();
  if (s.wisdom.empty()) {
    const Array one = standalone::scalar(1);
    s.measured[0] = true;
    const standalone::Call c = standalone::call("mtfftconv", 2, {one.get(), one.get(), one.get()});
    if (c.failed || !c.out[1] || !mxIsChar(c.out[1].get()))
      broken("[y, w] = mtfftconv(1, 1, 1) gave no wisdom: \"" + c.error + "\"");
    s.exported(text_of_array(c.out[1].get()));
  }
  return s.wisdom;
}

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
         pos == Pos::CellModelName;
}

// An element of an mtcopy range, one byte, for a dimension dim: the first indexes, the last ones,
// just beyond, 0, -1 and -0, fractions above 1 and around dim, or an awkward number.
double range_value(Bytes& in, std::size_t dim) {
  const std::uint8_t b = in.byte();
  const double d = static_cast<double>(dim);
  static const double low[] = {0, -1, -0.0, 0.5};
  static const double around[] = {-0.5, 0.5, 0.999, -0.001};
  switch (b >> 5) {
    case 0:
    case 1:
      return 1 + (b & 3);
    case 2:
      return d - (b & 3);
    case 3:
      return d + 1 + (b & 1);
    case 4:
      return low[b & 3];
    case 5:
      return 1 + (b & 15) / 8.0;
    case 6:
      return d + around[b & 3];
    default:
      return awkward()[b % awkward().size()];
  }
}

// Reads one argument; returns false when it would be too large to build.
bool read_arg(Bytes& in, Pos pos, const Context& ctx, Arg& a) {
  const int k = in.byte() % 11;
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
      a.re = fill(in, pos, a.rows(), n, ctx.ud);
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
  } else if (mode == 2) {
    nrhs = in.byte() % 10;
  }
  Context ctx;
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
    if (pos == Pos::SigKernel)
      ctx.kernel = a.rows() == 1 || a.cols() == 1 ? a.count() : a.rows();
    if (pos == Pos::SigPages) {
      ctx.sig_rows = a.rows();
      ctx.sig_cols = a.dims.size() > 1 ? static_cast<std::size_t>(a.dims[1]) : 1;
      ctx.pages = a.dims.size() > 2 ? static_cast<std::size_t>(a.dims[2]) : 1;
    }
    if (pos == Pos::SigPageKernels) ctx.kernel = a.rows();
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

enum class Level { Stop, Warn, Ignore, Unknown };
enum class Window { Off, Triangle, Gauss, Raised, Simply, Clamped, Unknown };

struct Verdict {
  enum { Valid, Invalid, Unsure } kind = Valid;
  std::string message;  // the exact text expected, when known
  Level level = Level::Stop;
  int focus = 0;  // the focusing method, index into the position's keywords (-1: none or a NUL)
  Window window = Window::Unknown;
  std::int64_t samples = 0;  // the window length
  // The arrays.
  std::string console;       // printed before the expected text
  std::size_t elements = 0;  // element centres, or radii
  int steer = 0;             // index into kSteers
  int apod = 0;              // index into kApods (-1: none or a NUL)
  bool focus_nul = false, apod_nul = false;
};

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
      case Pos::Timing:
      case Pos::AnMaterial:
      case Pos::AttMedium:
        if (!arg.vector_of(2)) return fail(n + " must be a vector of length 2!");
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
  // Only the ud length text has a line printed before it.
  if (!v.message.empty() && c.console != v.console)
    broken("an argument error printed \"" + escaped(c.console) + "\", not \"" + escaped(v.console) +
           "\"");
  if (v.message.empty() && !c.console.empty() &&
      !(c.console == ud_focus_line(*x.plugin) && c.error == kUdFocusMsg))
    broken("an argument error printed \"" + escaped(c.console) + "\"");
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

// --- The closed forms and vemba_att.

// A value of ordinary size: 0, or a magnitude between 1e-100 and 1e100 (huge or tiny ones
// overflow or underflow in the products of the formulas).
bool moderate(double d) { return d == 0 || (std::fabs(d) >= 1e-100 && std::fabs(d) <= 1e100); }
bool ordinary_positive(double d) { return d > 0 && moderate(d); }

// Finite points of moderate coordinates (z > 0 for the closed forms), moderate delays, and
// dt and cp ordinary and positive.
bool ordinary_call(const Plugin& p, const std::vector<Arg>& a) {
  const bool att = p.family == Family::Att;
  const std::size_t no = a[0].rows();
  for (std::size_t k = 0; k < a[0].count(); ++k)
    if (!moderate(a[0].re[k]) || (!att && k >= 2 * no && !(a[0].re[k] > 0))) return false;
  const std::size_t t = static_cast<std::size_t>(p.at(Pos::Timing));
  if (!ordinary_positive(a[t].re[0])) return false;
  for (double d : a[t + 1].re)
    if (!moderate(d)) return false;
  if (att) {
    // cp ordinary, alpha of attenuation, 0 .. 1e6.
    const std::vector<double>& m = a[3].re;
    return ordinary_positive(m[0]) && m[1] >= 0 && m[1] <= 1e6;
  }
  for (double d : a[1].re)
    if (!moderate(d)) return false;
  const std::vector<double>& m = a[4].re;
  return moderate(m[0]) && ordinary_positive(m[1]);
}

// A call of a closed form or of vemba_att: nothing printed, valid arguments refused only by an
// interrupt, an nt x no real double matrix (0 x no for nt < 1); for ordinary arguments no sample
// of a closed form that is not a number, and vemba_att's columns each summing to 1.
void check_analytic(const Input& x, const Verdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  check_common(x, v, c);
  const Plugin& p = *x.plugin;
  if (!c.console.empty())
    broken(std::string(p.name) + " printed \"" + escaped(c.console) + "\"");
  if (v.kind == Verdict::Invalid) return;
  if (c.failed) {
    if (c.error != kCtrlC) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
    return;
  }
  const mxArray* h = c.out[0].get();
  if (!h) broken("a successful call without its matrix");
  if (!mxIsDouble(h) || mxIsComplex(h) || mxIsSparse(h) || mxGetNumberOfDimensions(h) != 2)
    broken("the matrix is no real double matrix");
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const std::int64_t nt = expected_rows(a[static_cast<std::size_t>(p.at(Pos::Timing))].re[1]);
  if (static_cast<std::int64_t>(mxGetM(h)) != nt || mxGetN(h) != no)
    broken("the matrix is " + std::to_string(mxGetM(h)) + " x " + std::to_string(mxGetN(h)) +
           ", not " + std::to_string(nt) + " x " + std::to_string(no));
  if (v.kind != Verdict::Valid || nt < 1 || !ordinary_call(p, a)) return;
  const double* got = mxGetPr(h);
  const std::size_t rows = static_cast<std::size_t>(nt);
  for (std::size_t i = 0; i < no; ++i) {
    const double* col = got + i * rows;
    if (p.family == Family::Att) {
      long double sum = 0;
      for (std::size_t k = 0; k < rows; ++k) sum += col[k];
      if (!(std::fabs(static_cast<double>(sum) - 1) <= 1e-9))
        broken("column " + std::to_string(i) + " of vemba_att sums to " +
               std::to_string(static_cast<double>(sum)) + ", not 1");
      continue;
    }
    for (std::size_t k = 0; k < rows; ++k)
      if (std::isnan(col[k]))
        broken("sample " + std::to_string(k) + " of point " + std::to_string(i) + " of " +
               p.name + " is not a number");
  }
}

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

// --- vemba_cellmodel.

const char kCellModelVariable[] = "VEMBA_CELL_MODEL";
// The environments a call starts from (bits 5-7 of h1): unset, each model, and texts that read
// as "point".
const char* const kPriorModels[] = {nullptr, "point", "footprint", "", "Footprint", "footprint ",
                                    "pointfootprint", "x"};

// The model an argument names as the entry reads it, or "": a character array of fewer than 56
// characters (the option buffer), up to its first NUL, exactly "point" or "footprint".
std::string named_model(const Arg& a) {
  if (!a.is_char() || a.count() >= 56) return "";
  const std::string s = a.text.substr(0, a.text.find('\0'));
  return s == "point" || s == "footprint" ? s : "";
}

// A call of vemba_cellmodel from a chosen environment: refusals with their exact texts and the
// environment as it was; otherwise the previous model as a 1 x n text when one is asked for or
// nothing is given (and no output else), the new model's name in the environment, and nothing
// printed. The fuzzer's own environment is put back afterwards, so that the SIR calls that
// follow run under the model they are judged by.
void run_cellmodel(const Input& x) {
  const Plugin& p = *x.plugin;
  const char* own = std::getenv(kCellModelVariable);
  const std::string own_value = own ? own : "";
  const bool own_set = own != nullptr;
  const char* prior = kPriorModels[x.prior];
  if (prior)
    setenv(kCellModelVariable, prior, 1);
  else
    unsetenv(kCellModelVariable);
  const std::string old = prior && std::strcmp(prior, "footprint") == 0 ? "footprint" : "point";

  Verdict v;
  std::string after = prior ? prior : "(unset)";
  const std::size_t nrhs = x.args.size();
  if (nrhs > 1) {
    v.kind = Verdict::Invalid;
    v.message = p.in_msg;
  } else if (x.nlhs > p.max_out) {
    v.kind = Verdict::Invalid;
    v.message = p.out_msg;
  } else if (nrhs == 1 && !x.args[0].is_char()) {
    v.kind = Verdict::Invalid;
    v.message = "Argument 1 must be a string";
  } else if (nrhs == 1) {
    const std::string m = named_model(x.args[0]);
    if (m.empty()) {
      v.kind = Verdict::Invalid;
      v.message = "Unknown cell model! (point or footprint)";
    } else {
      after = m;
    }
  }
  std::vector<const Arg*> args;
  for (const Arg& a : x.args) args.push_back(&a);
  const Outcome o = run(p.name, x.nlhs, args);
  const char* now = std::getenv(kCellModelVariable);
  const std::string now_value = now ? now : "(unset)";
  if (own_set)
    setenv(kCellModelVariable, own_value.c_str(), 1);
  else
    unsetenv(kCellModelVariable);

  const standalone::Call& c = o.call;
  check_common(x, v, c);
  if (!c.console.empty()) broken("vemba_cellmodel printed \"" + escaped(c.console) + "\"");
  if (now_value != after)
    broken("vemba_cellmodel left the environment at \"" + escaped(now_value) + "\", not \"" +
           escaped(after) + "\"");
  if (v.kind == Verdict::Invalid) return;
  if (c.failed) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
  const mxArray* m = c.out[0].get();
  if (x.nlhs == 0 && nrhs == 1) {
    if (m) broken("a setting call without outputs gave one");
    return;
  }
  if (!m || !mxIsChar(m) || mxGetM(m) != 1 || text_of_array(m) != old)
    broken("vemba_cellmodel did not give the previous model \"" + old + "\"");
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

// The same lossless call at the ignore level under the footprint cell model: it succeeds, and
// where neither model dropped a cell each column adds up to the point model's column (the shares
// of a cell add up to the cell), to rounding; but for the annular array, whose discs' columns are
// moved and cut. The fuzzer's own environment is put back.
void footprint_check(const Input& x) {
  const Plugin& p = *x.plugin;
  std::vector<const Arg*> args;
  for (std::size_t k = 0; k < p.required(); ++k) args.push_back(&x.args[k]);
  const Arg ignore = text_arg("ignore");
  args.push_back(&ignore);
  const Outcome point = run(p.name, 2, args);
  if (point.call.failed && point.call.error == kCtrlC) return;
  Outcome foot;
  {
    const char* before = std::getenv("VEMBA_CELL_MODEL");
    const std::string saved = before ? before : "";
    setenv("VEMBA_CELL_MODEL", "footprint", 1);
    foot = run(p.name, 2, args);
    if (before)
      setenv("VEMBA_CELL_MODEL", saved.c_str(), 1);
    else
      unsetenv("VEMBA_CELL_MODEL");
  }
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
  const double grid =
      cells_per_point(p, x) * (static_cast<double>(nt) + amplified) * 0x1p-1074;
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
// the cell's distance and n its area (cap) or its strength R * dx * dphi (cylinder) times v (and
// an array element's weight w), or 0 times that when the cell is hidden; g is the geometry
// (argument 2). An array's cylinder element is moved by xc along x and zc along z.
template <class Cell>
void for_each_curved_cell(Family family, const std::vector<double>& g, double dx, double dy,
                          double v, double xo, double yo, double zo, Cell&& cell, double xc = 0,
                          double zc = 0, double weight = 1) {
  const bool up =
      family == Family::SphereF || family == Family::CylindF || family == Family::ArrCylindF;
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
  // y = R sin(phi) and its height; the cells along x as the rectangle's, from xc - a/2 + dx/2
  // while x <= xc + a/2.
  const double a = g[0], b = g[1], R = g[2];
  const Arc arc = arc_of(b, R, dy);
  for (double phi = -arc.phimax + arc.dphi / 2; phi <= arc.phimax; phi += arc.dphi) {
    const double y = R * std::sin(phi);
    const double z = up ? zc + R - std::sqrt(R * R - y * y) : -(zc + R - std::sqrt(R * R - y * y));
    for (double x = xc - a / 2 + dx / 2; x <= xc + a / 2; x += dx) {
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
      cell(r, (((R * dx * arc.dphi) * v) * weight) * w);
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

// The extent of an array's n element centres, as the help texts state it: xmax and ymax the
// largest |x_i| and |y_i| (each replaced only by a strictly greater one), rmax =
// sqrt(ymax^2 + xmax^2).
struct Extent {
  double xmax = 0, ymax = 0, rmax = 0;
};
Extent extent_of(const double* cx, const double* cy, std::size_t n) {
  Extent e;
  if (n > 0) {
    e.xmax = std::fabs(cx[0]);
    e.ymax = std::fabs(cy[0]);
    for (std::size_t i = 1; i < n; ++i) {
      if (std::fabs(cx[i]) > e.xmax) e.xmax = std::fabs(cx[i]);
      if (std::fabs(cy[i]) > e.ymax) e.ymax = std::fabs(cy[i]);
    }
  }
  e.rmax = std::sqrt(e.ymax * e.ymax + e.xmax * e.xmax);
  return e;
}

// An array call's element laws: the methods (indexes into kArrMethods, kSteers and kApods),
// their parameters, the sound speed and the extent.
struct Laws {
  int focus = 0, steer = 0, apod = 0;
  double F = 0, theta = 0, phi = 0, p = 0, cp = 0;
  const double* delays = nullptr;   // "ud" focusing
  const double* weights = nullptr;  // "ud" apodization
  Extent e;
};

// Element i's focusing and steering delays and weight, centred at (xc, yc), by the laws of the
// help texts; "off" leaves each as it was (0, 0 and 1 before the first element).
void element_laws(const Laws& l, std::size_t i, double xc, double yc, double& focus, double& steer,
                  double& weight) {
  const double pi = 4 * std::atan(1.0);
  const double F = l.F, cp = l.cp, xmax = l.e.xmax, ymax = l.e.ymax, rmax = l.e.rmax;
  switch (l.focus) {
    case 1:  // x
      focus = (std::sqrt(xmax * xmax + F * F) - std::sqrt(xc * xc + F * F)) * 1000 / cp;
      break;
    case 2:  // y
      focus = (std::sqrt(ymax * ymax + F * F) - std::sqrt(yc * yc + F * F)) * 1000 / cp;
      break;
    case 3:  // xy
      focus = (std::sqrt(rmax * rmax + F * F) - std::sqrt(xc * xc + yc * yc + F * F)) * 1000 / cp;
      break;
    case 4:  // x+y: one reference term
      focus = (std::sqrt(rmax * rmax + F * F) -
               (std::sqrt(xc * xc + F * F) + std::sqrt(yc * yc + F * F))) *
              1000 / cp;
      break;
    case 5:  // ud
      focus = l.delays[i];
      break;
    default:
      break;
  }
  const double sx = std::sin(l.theta * (pi / 180)), sy = std::sin(l.phi * (pi / 180));
  switch (l.steer) {
    case 1:
      steer = (sx * xmax + sx * xc) * 1000 / cp;
      break;
    case 2:
      steer = (sy * ymax + sy * yc) * 1000 / cp;
      break;
    case 3:
      steer = (sy * ymax + sy * yc) * 1000 / cp + (sx * xmax + sx * xc) * 1000 / cp;
      break;
    default:
      break;
  }
  const double r = std::sqrt(xc * xc + yc * yc), R = rmax, pa = l.p;
  switch (l.apod) {
    case 1:  // ud
      weight = l.weights[i];
      break;
    case 2:  // triangle
      weight = 1 - std::fabs(r) / R;
      break;
    case 3:  // gauss
      weight = std::exp(-(pa * (r * r) / (R * R)));
      break;
    case 4:  // raised
      weight = std::cos(pi * r / R) + pa;
      break;
    case 5:  // simply
      weight = 1 - (r * r) / (R * R);
      break;
    case 6:  // clamped: the second factor divides by R^2
      weight = (1 - (r * r) / (R * R)) * (1 - r / (R * R));
      break;
    default:
      break;
  }
}

// The element arrays, as their help texts state them: for every point, every element in order
// with its focusing delay, steering delay and weight (the methods' laws with the extent xmax,
// ymax, rmax of all the centres), its cells in a column of their own, moved by the two delays
// added together and scaled by the weight, then added to the point's column.
Model array_model(const Input& x, const Verdict& verdict) {
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const double* pts = a[0].re.data();
  const std::vector<double>& g = a[1].re;
  const std::size_t n = a[2].rows();
  const double* cx = a[2].re.data();
  const double* cy = cx + n;
  const double* cz = cy + n;
  const double dx = a[3].re[0], dy = a[3].re[1], dt = a[3].re[2];
  const std::int64_t nt = count_of(a[3].re[3]);
  const std::size_t rows = static_cast<std::size_t>(std::max<std::int64_t>(nt, 0));
  const double v = a[5].re[0], cp = a[5].re[1];
  const double two_pi = 2 * (4 * std::atan(1.0));
  Laws laws;
  laws.focus = verdict.focus;
  laws.steer = verdict.steer;
  laws.apod = verdict.apod;
  // Without elements a "ud" delay vector is empty.
  laws.F = a[7].re.empty() ? 0 : a[7].re[0];
  laws.delays = a[7].re.data();
  laws.theta = a[9].re[0];
  laws.phi = a[9].re[1];
  laws.weights = a[11].re.data();
  laws.p = a[12].re[0];
  laws.cp = cp;
  laws.e = extent_of(cx, cy, n);
  Model m;
  m.h.assign(rows * no, 0.0);
  std::vector<double> column(rows);
  for (std::size_t i = 0; i < no; ++i) {
    const double px = pts[i], py = pts[no + i], pz = pts[2 * no + i];
    const double delay = a[4].count() == 1 ? a[4].re[0] : a[4].re[i];
    double* h = m.h.data() + i * rows;
    // "off" writes nothing: these stand for it.
    double focus = 0, steer = 0, weight = 1;
    for (std::size_t e = 0; e < n; ++e) {
      const double xc = cx[e], yc = cy[e], zc = cz[e];
      element_laws(laws, e, xc, yc, focus, steer, weight);
      std::fill(column.begin(), column.end(), 0.0);
      const double shift = focus + steer;
      const auto land = [&](double d, double strength) {
        double u = d * 1000 / cp - delay;
        u = u + shift;
        const double t = std::nearbyint(u / dt);
        const double amp = strength / (two_pi * d) / dt * 1000;
        if (t >= 0 && t < static_cast<double>(nt))
          column[static_cast<std::size_t>(t)] += amp;
        else
          m.offsets.push_back(offset_of(t, nt));
      };
      if (p.arr_cylinder()) {
        // Moved by xc along x and zc along z; yc plays no part.
        for_each_curved_cell(p.family, g, dx, dy, v, px, py, pz, land, xc, zc, weight);
      } else {
        // Flat cells, (x - xs)^2 and (z - zc)^2 summed before (y - ys)^2; the discs lie in
        // z = 0 whatever zc holds.
        const double dz = p.family == Family::ArrRect ? pz - zc : pz;
        const double strength = (v * weight) * (dx * dy);
        const auto flat = [&](double xs, double ys) {
          land(std::sqrt((px - xs) * (px - xs) + dz * dz + (py - ys) * (py - ys)), strength);
        };
        if (p.family == Family::ArrRect) {
          const double ha = g[0] / 2, hb = g[1] / 2;
          for (double ys = yc - hb + dy / 2; ys <= yc + hb; ys += dy)
            for (double xs = xc - ha + dx / 2; xs <= xc + ha; xs += dx) flat(xs, ys);
        } else {
          const double R0 = g[0];
          for (double ys = yc - R0 + dy / 2; ys <= yc + R0; ys += dy) {
            const double xh = std::sqrt(R0 * R0 - (yc - ys) * (yc - ys));
            for (double xs = xc - xh + dx / 2; xs <= xc + xh; xs += dx) flat(xs, ys);
          }
        }
      }
      for (std::size_t k = 0; k < rows; ++k) h[k] += column[k];
    }
  }
  return m;
}

// The annular array, as its help text states it: for every point the SIR of a full disc for
// every radius (the first one only when it is not 0), each element's ring as the difference of
// two discs (the first one the centre disc), moved trunc(w / dt) + 1 samples later by its
// focusing delay w, cut to the column, scaled by its weight and added in element order.
Model annular_model(const Input& x, const Verdict& verdict) {
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[0].rows();
  const double* pts = a[0].re.data();
  const std::vector<double>& radii = a[1].re;
  const std::size_t n = radii.size();
  const double dx = a[2].re[0], dy = a[2].re[1], dt = a[2].re[2];
  const std::int64_t nt = count_of(a[2].re[3]);
  const std::size_t rows = static_cast<std::size_t>(std::max<std::int64_t>(nt, 0));
  const double v = a[4].re[0], cp = a[4].re[1];
  const double F = a[6].re.empty() ? 0 : a[6].re[0], pa = a[9].re[0];
  const double pi = 4 * std::atan(1.0), two_pi = 2 * pi;
  Model m;
  m.h.assign(rows * no, 0.0);
  if (n == 0) return m;
  const std::size_t elements = (n + 1) / 2;
  const auto mean = [&](std::size_t j) {
    return j == 0 ? radii[0] * 0.5 : (radii[2 * j - 1] + radii[2 * j]) * 0.5;
  };
  const double Aref = mean(elements - 1);
  std::vector<double> discs(rows * n);
  for (std::size_t i = 0; i < no; ++i) {
    const double px = pts[i], py = pts[no + i], pz = pts[2 * no + i];
    const double delay = a[3].count() == 1 ? a[3].re[0] : a[3].re[i];
    double* h = m.h.data() + i * rows;
    std::fill(discs.begin(), discs.end(), 0.0);
    for (std::size_t d = 0; d < n; ++d) {
      if (d == 0 && radii[0] == 0) continue;
      double* column = discs.data() + d * rows;
      const double strength = (v * 1) * (dx * dy);
      for_each_cell(Family::Disc, {radii[d]}, dx, dy, [&](double xs, double ys) {
        const double r = std::sqrt((px - xs) * (px - xs) + pz * pz + (py - ys) * (py - ys));
        const double t = std::nearbyint((r * 1000 / cp - delay) / dt);
        const double amp = strength / (two_pi * r) / dt * 1000;
        if (t >= 0 && t < static_cast<double>(nt))
          column[static_cast<std::size_t>(t)] += amp;
        else
          m.offsets.push_back(offset_of(t, nt));
      });
    }
    double weight = 1;
    for (std::size_t j = 0; j < elements; ++j) {
      const double A = mean(j);
      double w = 0;
      if (verdict.focus == 1)
        w = (std::sqrt(Aref * Aref + F * F) - std::sqrt(A * A + F * F)) * 1000 / cp;
      else if (verdict.focus == 2)
        w = a[6].re[j];
      switch (verdict.apod) {
        case 1:
          weight = a[8].re[j];
          break;
        case 2:
          weight = 1 - std::fabs(A) / Aref;
          break;
        case 3:
          weight = std::exp(-(A * pa * A) / (Aref * Aref));
          break;
        case 4:
          weight = std::cos(pi * A / Aref) + pa;
          break;
        case 5:
          weight = 1 - A * A / (Aref * Aref);
          break;
        case 6: {
          const double q = 1 - A * A / (Aref * Aref);
          weight = q * q;
          break;
        }
        default:
          break;
      }
      // Every sample of the ring that lands in 0 .. nt - 1 is kept, the others dropped.
      const double shift = std::trunc(w / dt);
      const double lowest = -static_cast<double>(rows);
      if (!(shift >= lowest && shift < static_cast<double>(rows))) continue;
      const std::int64_t s = static_cast<std::int64_t>(shift) + 1;
      const std::int64_t end = static_cast<std::int64_t>(rows);
      const double* outer = discs.data() + (j == 0 ? 0 : 2 * j) * rows;
      const double* inner = j == 0 ? nullptr : discs.data() + (2 * j - 1) * rows;
      for (std::int64_t k = std::max<std::int64_t>(0, s); k < std::min(end, end + s); ++k) {
        const std::size_t from = static_cast<std::size_t>(k - s);
        const double ring = inner ? outer[from] - inner[from] : outer[from];
        h[k] = h[k] + weight * ring;
      }
    }
  }
  return m;
}

Model lossless_model(const Input& x, const Verdict& verdict) {
  const Plugin& p = *x.plugin;
  if (p.element_array()) return array_model(x, verdict);
  if (p.annular()) return annular_model(x, verdict);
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

// One element at the origin with every method "off" is the single element, both at the ignore
// level: a cylinder array gives the bits and the error value of vembacylind_f or vembacylind_d,
// the annular array with the one radius R the SIR of vembacirc's disc of R one sample later, its
// last sample dropped, to within 1e-9 of the column's largest sample (the discs sum the squared
// distance in another order).
void single_check(const Input& x, const Verdict& v) {
  const Plugin& p = *x.plugin;
  if (!p.arr_cylinder() && !p.annular()) return;
  if (v.elements != 1 || v.focus != 0 || v.apod != 0) return;
  if (p.arr_cylinder()) {
    const std::vector<double>& c = x.args[2].re;
    if (v.steer != 0 || c[0] != 0 || c[1] != 0 || c[2] != 0) return;
  }
  const std::size_t s = static_cast<std::size_t>(p.at(Pos::Sampling));
  const Arg ignore = text_arg("ignore");
  const Plugin& q = plugin_named(p.annular()                      ? "vembacirc"
                                 : p.family == Family::ArrCylindF ? "vembacylind_f"
                                                                  : "vembacylind_d");
  std::vector<const Arg*> one{&x.args[0],     &x.args[1],     &x.args[s],
                              &x.args[s + 1], &x.args[s + 2], &ignore};
  Input as_one;
  as_one.plugin = &q;
  as_one.nlhs = 2;
  for (const Arg* a : one) as_one.args.push_back(a->description());
  if (judge(as_one).kind != Verdict::Valid) return;
  std::vector<const Arg*> all;
  for (std::size_t k = 0; k < p.required(); ++k) all.push_back(&x.args[k]);
  all.push_back(&ignore);
  const Outcome o = run(p.name, 2, all);
  if (o.call.failed && o.call.error == kCtrlC) return;
  const Outcome r = run(q.name, 2, one);
  if (r.call.failed && r.call.error == kCtrlC) return;
  const std::string pair = std::string(p.name) + " and " + q.name;
  if (o.call.failed || r.call.failed) broken(pair + ": a valid call failed at the ignore level");
  const mxArray* h = o.call.out[0].get();
  const mxArray* g = r.call.out[0].get();
  const std::size_t nt = mxGetM(h), no = mxGetN(h);
  if (mxGetM(g) != nt || mxGetN(g) != no) broken(pair + " differ in size");
  if (p.arr_cylinder()) {
    if (!same_outputs(o.call, r.call)) broken(pair + " give different bits");
    return;
  }
  const double* a = mxGetPr(h);
  const double* b = mxGetPr(g);
  for (std::size_t i = 0; i < no; ++i) {
    const double* col = a + i * nt;
    const double* disc = b + i * nt;
    double scale = 0;
    for (std::size_t k = 0; k < nt; ++k) {
      if (!std::isfinite(col[k]) || !std::isfinite(disc[k])) return;
      scale = std::max({scale, std::fabs(col[k]), std::fabs(disc[k])});
    }
    for (std::size_t k = 0; k < nt; ++k) {
      const double later = k == 0 ? 0 : disc[k - 1];
      if (std::fabs(col[k] - later) > 1e-9 * scale)
        broken(pair + ": sample " + std::to_string(k) + " of point " + std::to_string(i) + " is " +
               std::to_string(col[k]) + ", the disc one sample later " + std::to_string(later));
    }
  }
}

// --- bfsum and bfsum_arr.

std::string report_line(const char* what, std::int64_t offset) {
  return std::string(what) + " out of bounds (offset = " + std::to_string(offset) + " samples)\n";
}

// A delay-and-sum line: "Delay out of bounds (offset = N samples)" with N never 0 (a sample
// before the column or past it), or the centroid's, with any N (0 when there is none).
bool delay_sum_line(const std::string& line, bool* delay = nullptr) {
  int n = 0;
  if (std::sscanf(line.c_str(), "Delay out of bounds (offset = %d samples)", &n) == 1) {
    if (delay) *delay = true;
    return n != 0 && line == report_line("Delay", n);
  }
  if (std::sscanf(line.c_str(), "Centroid out of bounds (offset = %d samples)", &n) == 1) {
    if (delay) *delay = false;
    return line == report_line("Centroid", n);
  }
  return false;
}

// What a valid delay-and-sum call gives by its help text: the matrix, the lines it prints at
// "warn" in order (at "stop" it ends after the first), and whether a point's (bfsum) or an
// element's (bfsum_arr) impulse fell out of bounds, which alone sets the error value.
struct SumModel {
  std::vector<double> h;
  std::vector<std::string> lines;
  bool delay_out = false;
};

SumModel delay_sum_model(const Input& x, const Verdict& verdict) {
  const std::vector<Arg>& a = x.args;
  const bool arr = x.plugin->family == Family::BfsumArr;
  const std::size_t t = arr ? 2 : 1;  // [dt nt], then the delay and cp
  const std::size_t no = a[0].rows();
  const double* pts = a[0].re.data();
  const double dt = a[t].re[0];
  const std::int64_t nt = count_of(a[t].re[1]);
  const std::size_t rows = static_cast<std::size_t>(std::max<std::int64_t>(nt, 0));
  const double cp = a[t + 2].re[0];
  SumModel m;
  m.h.assign(rows * no, 0.0);
  // w at the sample nearest u (ties to even), or the report.
  const auto place = [&](double* h, double u, double w, const char* what) {
    const double k = std::nearbyint(u);
    if (k >= 0 && k < static_cast<double>(nt)) {
      h[static_cast<std::size_t>(k)] += w;
      return true;
    }
    m.lines.push_back(report_line(what, offset_of(k, nt)));
    return false;
  };
  std::size_t n = 0;
  const double *cx = nullptr, *cy = nullptr, *cz = nullptr;
  Laws laws;
  if (arr) {
    n = a[1].rows();
    cx = a[1].re.data();
    cy = cx + n;
    cz = cy + n;
    laws.focus = verdict.focus;
    laws.steer = verdict.steer;
    laws.apod = verdict.apod;
    laws.F = a[6].re.empty() ? 0 : a[6].re[0];
    laws.delays = a[6].re.data();
    laws.theta = a[8].re[0];
    laws.phi = a[8].re[1];
    laws.weights = a[10].re.data();
    laws.p = a[11].re[0];
    laws.cp = cp;
    laws.e = extent_of(cx, cy, n);
  }
  for (std::size_t i = 0; i < no; ++i) {
    const double px = pts[i], py = pts[no + i], pz = pts[2 * no + i];
    const double delay = a[t + 1].count() == 1 ? a[t + 1].re[0] : a[t + 1].re[i];
    double* h = m.h.data() + i * rows;
    if (!arr) {
      const double r = std::sqrt((px * px + py * py) + pz * pz);
      if (!place(h, ((r * 1000) / cp - delay) / dt, 1.0, "Delay")) m.delay_out = true;
      continue;
    }
    double focus = 0, steer = 0, weight = 1;
    for (std::size_t e = 0; e < n; ++e) {
      element_laws(laws, e, cx[e], cy[e], focus, steer, weight);
      const double dz = pz - cz[e], dx = px - cx[e], dy = py - cy[e];
      const double d = std::sqrt(dz * dz + dx * dx + dy * dy);
      if (!place(h, (d * 1000 / cp - delay + (focus + steer)) / dt, weight, "Delay"))
        m.delay_out = true;
    }
    // The centroid S1 / S0, summed in sample order, replaces the column; none when it is not a
    // finite number.
    double s1 = 0, s0 = 0;
    for (std::size_t k = 0; k < rows; ++k) {
      s1 += static_cast<double>(k) * h[k];
      s0 += h[k];
    }
    const double c = s1 / s0;
    std::fill(h, h + rows, 0.0);
    if (std::isfinite(c))
      place(h, c, 1.0, "Centroid");
    else
      m.lines.push_back(report_line("Centroid", 0));
  }
  return m;
}

// A delay-and-sum call: valid arguments never refused but by a stop (an empty error after one
// line) or an interrupt; only delay-and-sum lines printed; an nt x no real double matrix whose
// columns hold a single 1 or nothing (at "warn" as many empty columns as points out of bounds
// for bfsum, as centroid lines for bfsum_arr); an error value that agrees with the level and
// with the delay lines; and, when the work is small, the bits, lines and error value of the
// model.
void check_delay_sum(const Input& x, const Verdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  check_common(x, v, c);
  if (v.kind == Verdict::Invalid) return;
  const Plugin& p = *x.plugin;
  const bool arr = p.family == Family::BfsumArr;
  const bool ctrl_c = c.failed && c.error == kCtrlC;
  // Arguments left open may be refused, with a line for "ud" focusing.
  if (c.failed && !ctrl_c && v.kind != Verdict::Valid) return;
  const std::vector<std::string> lines = lines_of(c.console);
  std::size_t delay_lines = 0, centroid_lines = 0;
  for (const std::string& l : lines) {
    bool delay = false;
    if (!delay_sum_line(l, &delay)) broken(std::string(p.name) + " printed \"" + escaped(l) + "\"");
    ++(delay ? delay_lines : centroid_lines);
  }
  if (!arr && centroid_lines > 0) broken("bfsum printed a centroid line");
  if (ctrl_c) return;
  const std::vector<Arg>& a = x.args;
  const std::size_t t = arr ? 2 : 1;
  const std::size_t no = a[0].rows();
  const bool modelled =
      v.kind == Verdict::Valid && v.level != Level::Unknown &&
      static_cast<double>(no) * (static_cast<double>(arr ? a[1].rows() : 0) +
                                 static_cast<double>(expected_rows(a[t].re[1]))) <=
          kTwinColumns;
  const SumModel m = modelled ? delay_sum_model(x, v) : SumModel{};
  if (c.failed) {
    if (!c.error.empty()) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
    if (v.level != Level::Stop) broken("a stop without the stop level");
    if (lines.size() != 1) broken("a stop printed " + std::to_string(lines.size()) + " lines");
    if (modelled && (m.lines.empty() || c.console != m.lines[0]))
      broken("the stop reports another sample than the model's first one out of bounds");
    return;
  }
  if (modelled && v.level == Level::Stop && !m.lines.empty())
    broken("the stop level went on past a sample out of bounds");
  const mxArray* h = c.out[0].get();
  if (!h) broken("a successful call without its matrix");
  if (!mxIsDouble(h) || mxIsComplex(h) || mxIsSparse(h) || mxGetNumberOfDimensions(h) != 2)
    broken("the matrix is no real double matrix");
  const std::int64_t nt = expected_rows(a[t].re[1]);
  if (static_cast<std::int64_t>(mxGetM(h)) != nt || mxGetN(h) != no)
    broken("the matrix is " + std::to_string(mxGetM(h)) + " x " + std::to_string(mxGetN(h)) +
           ", not " + std::to_string(nt) + " x " + std::to_string(no));
  const std::size_t rows = static_cast<std::size_t>(nt);
  const double* got = mxGetPr(h);
  const double zero = 0, one = 1;
  std::size_t empty = 0;
  for (std::size_t i = 0; i < no; ++i) {
    std::size_t ones = 0;
    for (std::size_t k = 0; k < rows; ++k) {
      const double* q = got + i * rows + k;
      if (std::memcmp(q, &one, sizeof one) == 0)
        ++ones;
      else if (std::memcmp(q, &zero, sizeof zero) != 0)
        broken("sample " + std::to_string(k) + " of point " + std::to_string(i) + " is " +
               std::to_string(*q) + ", neither 0 nor 1");
    }
    if (ones > 1) broken("column " + std::to_string(i) + " holds more than one impulse");
    if (ones == 0) ++empty;
  }
  double err = 0;
  if (x.nlhs == 2) {
    const mxArray* e = c.out[1].get();
    if (!e || !mxIsDouble(e) || mxIsComplex(e) || mxGetM(e) != 1 || mxGetN(e) != 1)
      broken("the error value is no 1 x 1 double");
    err = mxGetPr(e)[0];
    if (err != 0 && err != -2 && err != -3) broken("the error value is " + std::to_string(err));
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
      if (x.nlhs == 2 && (err == -2) != (delay_lines > 0))
        broken("the warn value and the printed delay lines disagree");
      if (empty != (arr ? centroid_lines : delay_lines))
        broken(std::to_string(empty) + " empty columns, but other reports printed");
      break;
    case Level::Unknown:
      break;
  }
  if (!modelled) return;
  if (m.h.size() != rows * no ||
      (!m.h.empty() && std::memcmp(m.h.data(), got, m.h.size() * sizeof(double)) != 0))
    broken("the matrix differs from the model's");
  if (v.level == Level::Warn) {
    std::string expected;
    for (const std::string& l : m.lines) expected += l;
    if (c.console != expected)
      broken("printed \"" + escaped(c.console, 160) + "\", the model \"" + escaped(expected, 160) +
             "\"");
  }
  if (x.nlhs == 2) {
    const double expected = !m.delay_out ? 0 : v.level == Level::Warn ? -2 : -3;
    if (v.level != Level::Stop && err != expected)
      broken("the error value is " + std::to_string(err) + ", the model gives " +
             std::to_string(expected));
  }
}

// --- synfoc and synfoc_p.

// The image value of the point (x, y, z) by the help text: over the positions j in order, those
// whose lateral distance w is at most a / 2 read their A-scan at the two-way time of flight
// t = ((r*2)/cp*1000 - delay*2) / dt samples, r = sqrt((z - zj)^2 + w^2), rounded to k (ties to
// even) with f = t - k, for 2 <= k <= M - 2 only: (1 - f) B(k) and then f B(k + 1) for f >= 0,
// (1 + f) B(k) and then -f B(k - 1) for f < 0, added to the sum one after the other.
double synfoc_value(const std::vector<Arg>& a, double x, double y, double z) {
  const std::size_t M = a[0].rows(), N = a[0].cols();
  const double* B = a[0].re.data();
  const double* xs = a[1].re.data();
  const double* ys = xs + N;
  const double* zs = ys + N;
  const std::vector<double>& delays = a[2].re;
  const double dt = a[3].re[0], cp = a[4].re[0], aperture = a[6].re[0];
  double s = 0;
  for (std::size_t j = 0; j < N; ++j) {
    const double w = std::sqrt((xs[j] - x) * (xs[j] - x) + (ys[j] - y) * (ys[j] - y));
    if (!(w <= aperture / 2)) continue;
    const double r = std::sqrt((z - zs[j]) * (z - zs[j]) + w * w);
    const double delay = delays.size() == 1 ? delays[0] : delays[j];
    const double t = ((r * 2) / cp * 1000 - delay * 2) / dt;
    const double k = std::nearbyint(t);
    if (!(k >= 2 && k <= static_cast<double>(M) - 2)) continue;
    const double f = t - k;
    const double* column = B + j * M;
    const std::size_t i = static_cast<std::size_t>(k);
    if (f >= 0) {
      s = s + (1 - f) * column[i];
      s = s + f * column[i + 1];
    } else {
      s = s + (1 + f) * column[i];
      s = s - f * column[i - 1];
    }
  }
  return s;
}

// The workers synfoc_p starts for a CPU count (finite, at least 1): the count truncated toward
// zero and saturated to the 32-bit range, at most one per point.
std::int64_t synfoc_threads(double cpus, std::size_t no) {
  const double t = std::min(std::trunc(cpus), 2147483647.0);
  return std::min(static_cast<std::int64_t>(t), static_cast<std::int64_t>(no));
}

// The console of an interrupted call: nothing from synfoc; from synfoc_p at most one bail-out
// line per worker, each naming its slice of the n = min(cpus, no) slices
// (i no / n + 1 -> (i + 1) no / n).
void check_synfoc_interrupted(const Plugin& p, const standalone::Call& c, std::size_t no,
                              double cpus) {
  if (!p.threaded()) {
    if (!c.console.empty())
      broken("an interrupted synfoc printed \"" + escaped(c.console) + "\"");
    return;
  }
  const std::int64_t n = synfoc_threads(cpus, no);
  std::vector<std::string> slices;
  const std::int64_t points = static_cast<std::int64_t>(no);
  for (std::int64_t i = 0; i < n; ++i)
    slices.push_back("Thread for observation points " + std::to_string(i * points / n + 1) +
                     " -> " + std::to_string((i + 1) * points / n) + " bailing out!\n");
  std::vector<std::string> seen;
  for (const std::string& l : lines_of(c.console)) {
    if (std::find(slices.begin(), slices.end(), l) == slices.end())
      broken("an interrupted synfoc_p printed \"" + escaped(l) + "\", no slice's bail-out line");
    if (std::find(seen.begin(), seen.end(), l) != seen.end())
      broken("a worker of synfoc_p bailed out twice: \"" + escaped(l) + "\"");
    seen.push_back(l);
  }
}

// The threaded twin starts no more than kMaxThreads workers.
bool synfoc_twin_affordable(const Input& x) {
  const Plugin& q = plugin_named(x.plugin->twin);
  return !q.threaded() || synfoc_threads(x.twin_cpus, x.args[5].rows()) <= kMaxThreads;
}

// The same arguments through the twin (synfoc_p on the header's CPU count, or synfoc): both
// succeed, with the same bits, or the twin is interrupted.
void synfoc_twin_check(const Input& x, const standalone::Call& c) {
  const Plugin& p = *x.plugin;
  const Plugin& q = plugin_named(p.twin);
  const Arg cpus = scalar_arg(x.twin_cpus);
  std::vector<const Arg*> args;
  for (std::size_t k = 0; k < 7; ++k) args.push_back(&x.args[k]);
  if (q.threaded()) args.push_back(&cpus);
  const Outcome other = run(q.name, x.nlhs, args);
  const standalone::Call& d = other.call;
  const std::string pair = std::string(p.name) + " and " + q.name;
  if (d.failed && d.error == kCtrlC) {
    check_synfoc_interrupted(q, d, x.args[5].rows(), x.twin_cpus);
    return;
  }
  if (d.failed) broken(pair + ": the twin refused valid arguments: \"" + escaped(d.error) + "\"");
  if (!d.console.empty()) broken(std::string(q.name) + " printed \"" + escaped(d.console) + "\"");
  if (!same_outputs(c, d)) broken(pair + " give different bits");
}

// A synfoc or synfoc_p call: argument errors with their exact texts and nothing printed; valid
// arguments never refused but by an interrupt (synfoc_p printing only its workers' bail-out
// lines), otherwise nothing printed and a no x 1 real double column; when no x N <= 2^22 the
// bits of the help text's sum for every point (NaN for NaN); and on request the twin's bits.
void check_synfoc(const Input& x, const Verdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  check_common(x, v, c);
  if (v.kind != Verdict::Valid) return;
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const std::size_t no = a[5].rows();
  if (c.failed) {
    if (c.error != kCtrlC) broken("valid arguments refused: \"" + escaped(c.error) + "\"");
    check_synfoc_interrupted(p, c, no, p.threaded() ? a[7].re[0] : 1);
    return;
  }
  if (!c.console.empty()) broken(std::string(p.name) + " printed \"" + escaped(c.console) + "\"");
  const mxArray* h = c.out[0].get();
  if (!h) broken("a successful call without its image");
  if (!mxIsDouble(h) || mxIsComplex(h) || mxIsSparse(h) || mxGetNumberOfDimensions(h) != 2)
    broken("the image is no real double matrix");
  if (mxGetM(h) != no || mxGetN(h) != 1)
    broken("the image is " + std::to_string(mxGetM(h)) + " x " + std::to_string(mxGetN(h)) +
           ", not " + std::to_string(no) + " x 1");
  if (static_cast<double>(no) * static_cast<double>(a[0].cols()) <= kSynfocReadings) {
    const double* got = mxGetPr(h);
    const double* pts = a[5].re.data();
    for (std::size_t i = 0; i < no; ++i) {
      const double expected = synfoc_value(a, pts[i], pts[no + i], pts[2 * no + i]);
      if (!same_bits_or_nan(got[i], expected)) {
        char line[160];
        std::snprintf(line, sizeof line, "the value of point %zu is %.17g, the help text's sum %.17g",
                      i, got[i], expected);
        broken(line);
      }
    }
  }
  if (x.twin && synfoc_twin_affordable(x)) synfoc_twin_check(x, c);
}

// --- The signal plug-ins: mtconv, mtcopy, mtfftconv and mtsumfftconv.

const char kKernelShapeMsg[] =
    "Argument 2 must be a vector or a matrix with the same number of columns as arg 1!";
const char kSharedTargetMsg[] =
    "Argument 4 must not share its data with the arguments it is computed from!";
const char kWisdomRefused[] = "Failed to load fftw wisdom!";
const char kFftNoOutputs[] =
    "4th arg is not a fftw wisdom string and in-place mode is assumed. But then there should be "
    "no output args!";
const char kSumNoOutputs[] =
    "No output arguments required for mtsumfftconv in in-place operating mode!";

constexpr double kSignalThreads = kMaxThreads;
constexpr double kConvColumnWork = 4194304;  // 2^22 products in one column of mtconv
constexpr double kConvWork = 67108864;       // 2^26 products in a call of mtconv
constexpr double kFftLength = 16384;         // the longest convolution through the FFT
constexpr double kFftWork = 16777216;        // 2^24: transform samples of a call
constexpr double kModelWork = 2097152;       // 2^21 products modelled here

// What the help texts promise for a call of a signal plug-in.
struct SignalVerdict {
  bool valid = true;
  std::string message;         // the exact text of an invalid call
  bool import_unsure = false;  // a valid call whose wisdom FFTW may refuse (kWisdomRefused)
  bool in_place = false;
  int target = -1;  // the position written in place: the target, or mtcopy's destination
  int cpus_at = 2;
  double cpus = 1;
  int mode = 0;  // "=", "+=", "-="
  bool forget = false;
  std::size_t m = 0, n = 0, k = 0, l = 1, o = 0;  // M, N, K, L and M + K - 1 (0 below 1)
  bool per_column = false;                         // a K x N kernel matrix
  std::size_t r0 = 0, nr = 0, c0 = 0, nc = 0;      // mtcopy's region, 0-based first and counts
  bool fail(const std::string& text) {
    valid = false;
    message = text;
    return false;
  }
};

// What mxGetString gives of a character array: its text up to the first NUL.
std::string c_text(const Arg& a) { return a.text.substr(0, a.text.find('\0')); }

// The wisdom-format test of the help texts: a text that begins with "(" and contains
// "fftw_wisdom".
bool wisdom_text(const std::string& s) {
  return !s.empty() && s[0] == '(' && s.find("fftw_wisdom") != std::string::npos;
}

// "=", "+=", "-=": the whole text (mtconv), or how it begins (mtfftconv); -1 for none.
int mode_exact(const std::string& s) { return s == "=" ? 0 : s == "+=" ? 1 : s == "-=" ? 2 : -1; }
int mode_prefix(const std::string& s) {
  return s.compare(0, 1, "=") == 0 ? 0 : s.compare(0, 2, "+=") == 0 ? 1
                                       : s.compare(0, 2, "-=") == 0 ? 2
                                                                    : -1;
}

// Positions i and j pass one array with data of its own.
bool shares(const Input& x, int i, int j) {
  const bool linked =
      (x.alias_t == i && x.alias_s == j) || (x.alias_t == j && x.alias_s == i);
  return linked && x.args[static_cast<std::size_t>(i)].count() > 0;
}

bool cpus_ok(const Arg& a, int pos, SignalVerdict& v) {
  const std::string n = "Argument " + std::to_string(pos);
  if (!a.full_double()) return v.fail(n + " must be a double matrix!");
  if (a.rows() != 1 || a.cols() != 1) return v.fail(n + " must be a scalar!");
  // Truncated toward zero; infinity and NaN are no count either.
  if (!(a.re[0] >= 1) || std::isinf(a.re[0]))
    return v.fail(n + " must be larger or equal to 1 (min number of CPUs)!");
  v.cpus = a.re[0];
  v.cpus_at = pos - 1;
  return true;
}

// The signals (argument 1), then the kernel and the CPU count, of mtconv and mtfftconv.
bool signals_kernel_cpus_ok(const Input& x, SignalVerdict& v) {
  const Arg& a = x.args[0];
  const Arg& b = x.args[1];
  if (!a.full_double()) return v.fail("Argument 1 must be a double matrix!");
  v.m = a.rows();
  v.n = a.cols();
  if (!b.full_double()) return v.fail("Argument 2 must be a double matrix!");
  if (b.rows() == 1 || b.cols() == 1) {
    v.k = b.count();
  } else {
    if (b.cols() != v.n) return v.fail(kKernelShapeMsg);
    v.k = b.rows();
    v.per_column = true;
  }
  if (!cpus_ok(x.args[2], 3, v)) return false;
  v.o = v.m + v.k > 0 ? v.m + v.k - 1 : 0;
  return true;
}

// The in-place target at position 4: a real, full double matrix of o x n, no source's data.
bool target_ok(const Input& x, SignalVerdict& v) {
  const Arg& y = x.args[3];
  if (y.kind != Kind::Double) return v.fail("Argument 4 must be a real double matrix!");
  if (y.rows() != v.o) return v.fail("Wrong number of rows in argument 4!");
  if (y.cols() != v.n) return v.fail("Wrong number of columns in argument 4!");
  if (shares(x, 3, 0) || shares(x, 3, 1)) return v.fail(kSharedTargetMsg);
  v.in_place = true;
  v.target = 3;
  return true;
}

// An imported text, once every argument has passed: genuine wisdom is taken, the known fakes
// are refused, and any other text that passes the format test is FFTW's to judge.
bool import_ok(const std::string& w, SignalVerdict& v) {
  if (fft_state().is_genuine(w)) return true;
  if (w == kJunkWisdom || w == kZeroWisdom || w == "(fftw_wisdom)") return v.fail(kWisdomRefused);
  v.import_unsure = true;
  return true;
}

SignalVerdict judge_mtconv(const Input& x) {
  SignalVerdict v;
  const auto refuse = [&v](const std::string& text) {
    v.fail(text);
    return v;
  };
  const std::vector<Arg>& a = x.args;
  const std::size_t nrhs = a.size();
  if (nrhs < 3 || nrhs > 5) return refuse("mtconv requires 3 to 5 input arguments!");
  const bool in_place = nrhs > 3;
  if (!in_place && x.nlhs > 1) return refuse("Too many output arguments for mtconv!");
  if (in_place) {
    if (x.nlhs > 0)
      return refuse("No output arguments required for mtconv in in-place operating mode!");
    if (a[3].is_char()) return refuse("Arg 4 must be a matrix (not a string)");
    // A fifth argument that is no text leaves the mode at "=".
    if (nrhs == 5 && a[4].is_char()) {
      v.mode = mode_exact(c_text(a[4]));
      if (v.mode < 0) return refuse("Non-valid string in arg 5!");
    }
  }
  if (!signals_kernel_cpus_ok(x, v)) return v;
  if (in_place) target_ok(x, v);
  return v;
}

// The three- and four-input forms that mtfftconv and mtsumfftconv share: (A, B, N_CPU) with up
// to two outputs, a wisdom text as argument 4 (a new result), or a target as argument 4 (in
// place, no outputs). Returns false when the call is refused (v says with what).
bool judge_short_forms(const Input& x, const char* too_many, const char* no_outputs,
                       SignalVerdict& v, bool& in_place, bool& import, std::string& wisdom) {
  const std::vector<Arg>& a = x.args;
  if (a.size() == 3) return x.nlhs <= 2 || v.fail(too_many);
  if (a[3].is_char()) {
    in_place = false;
    wisdom = c_text(a[3]);
    if (!wisdom_text(wisdom))
      return v.fail("The string in arg 4 do not seem to be in fftw wisdom format!");
    import = true;
    return x.nlhs <= 2 || v.fail(too_many);
  }
  v.forget = true;
  return x.nlhs <= 0 || v.fail(no_outputs);
}

SignalVerdict judge_mtfftconv(const Input& x) {
  SignalVerdict v;
  const auto refuse = [&v](const std::string& text) {
    v.fail(text);
    return v;
  };
  const std::vector<Arg>& a = x.args;
  const std::size_t nrhs = a.size();
  const char* too_many = "Too many output arguments for mtfftconv!";
  if (nrhs < 3 || nrhs > 6) return refuse("mtfftconv requires 3 to 6 input arguments!");
  bool in_place = nrhs > 3, import = false;
  std::string wisdom;
  if (nrhs <= 4) {
    if (!judge_short_forms(x, too_many, kFftNoOutputs, v, in_place, import, wisdom)) return v;
  } else if (nrhs == 5) {
    if (!a[4].is_char()) return refuse("Argument 5 is not a valid string format!");
    const std::string s = c_text(a[4]);
    v.mode = mode_prefix(s);
    if (v.mode < 0) {
      if (!wisdom_text(s)) return refuse("Non-valid string in arg 5!");
      v.mode = 0;
      wisdom = s;
      import = true;
    }
    if (x.nlhs > 0) return refuse(kFftNoOutputs);
  } else {
    if (!a[5].is_char()) return refuse("Argument 6 is not a valid string format!");
    v.mode = mode_prefix(c_text(a[5]));
    if (v.mode < 0) return refuse("Non-valid string in arg 6!");
    if (!a[4].is_char()) return refuse("Argument 5 must be a string!");
    wisdom = c_text(a[4]);
    if (!wisdom_text(wisdom))
      return refuse("The string in 5th arg do not seem to be in a fftw wisdom format!");
    import = true;
    if (x.nlhs > 0) return refuse(kFftNoOutputs);
  }
  if (!signals_kernel_cpus_ok(x, v)) return v;
  if (in_place && !target_ok(x, v)) return v;
  if (import) import_ok(wisdom, v);
  return v;
}

SignalVerdict judge_mtsumfftconv(const Input& x) {
  SignalVerdict v;
  const auto refuse = [&v](const std::string& text) {
    v.fail(text);
    return v;
  };
  const std::vector<Arg>& a = x.args;
  const std::size_t nrhs = a.size();
  const char* too_many = "Too many output arguments for mtsumfftconv!";
  if (nrhs < 3 || nrhs > 5) return refuse("mtsumfftconv requires 3 to 5 input arguments!");
  bool in_place = nrhs > 3, import = false;
  std::string wisdom;
  if (nrhs <= 4) {
    if (!judge_short_forms(x, too_many, kSumNoOutputs, v, in_place, import, wisdom)) return v;
  } else {
    if (!a[4].is_char())
      return refuse("Argument 5 do not seem to be in fftw wisdom string format!");
    wisdom = c_text(a[4]);
    if (!wisdom_text(wisdom))
      return refuse("The string in arg 5 do not seem to be in fftw wisdom format!");
    import = true;
    if (x.nlhs > 0) return refuse(kSumNoOutputs);
  }
  // Exactly three dimensions, before the class.
  if (a[0].dims.size() != 3) return refuse("Argument 1 should be a 3D Matrix\n");
  if (!a[0].full_double()) return refuse("Argument 1 must be a double matrix!");
  v.m = static_cast<std::size_t>(a[0].dims[0]);
  v.n = static_cast<std::size_t>(a[0].dims[1]);
  v.l = static_cast<std::size_t>(a[0].dims[2]);
  if (!a[1].full_double()) return refuse("Argument 2 must be a double matrix!");
  if (a[1].cols() != v.l)
    return refuse("3rd dimension of arg 1 must match the number of columns in arg 2\n");
  v.k = a[1].rows();
  v.per_column = true;  // a kernel per page
  if (!cpus_ok(a[2], 3, v)) return v;
  v.o = v.m + v.k > 0 ? v.m + v.k - 1 : 0;
  if (in_place) {
    if (!target_ok(x, v)) return v;
    v.mode = 1;  // the sums are added
  }
  if (import) import_ok(wisdom, v);
  return v;
}

// The saturated truncation of a range element the tests compare (NaN as 0).
double truncated_index(double d) {
  if (std::isnan(d)) return 0;
  return std::max(std::min(std::trunc(d), 2147483647.0), -2147483648.0);
}

// An mtcopy range [first last] of a dimension dim, tested as the help text says: the first
// element at least 1, both at most dim once truncated, the last not below the first (nor NaN);
// the first index fix(first - 1) and the count fix((last - first) + 1), within the dimension.
bool range_ok(const Arg& r, int pos, std::size_t dim, const char* what, std::size_t& first,
              std::size_t& count, SignalVerdict& v) {
  const std::string n = "argument " + std::to_string(pos);
  if (!r.full_double()) return v.fail("Argument " + std::to_string(pos) + " must be a double matrix!");
  if (r.count() != 2)
    return v.fail("Argument " + std::to_string(pos) + " must be a 2 element vector!");
  const double f = r.re[0], l = r.re[1], d = static_cast<double>(dim);
  const std::string beyond =
      "One element of " + n + " exceeds " + what + " dimension of arg 1!";
  if (truncated_index(f) < 1) return v.fail("1st element of " + n + " must be > 1!");
  if (truncated_index(f) > d || truncated_index(l) > d) return v.fail(beyond);
  if (!(l >= f)) return v.fail("2nd element of " + n + " must not be smaller than the 1st!");
  const double start = std::trunc(f - 1), c = std::trunc((l - f) + 1);
  if (start + c > d) return v.fail(beyond);
  first = static_cast<std::size_t>(start);
  count = static_cast<std::size_t>(c);
  return true;
}

SignalVerdict judge_mtcopy(const Input& x) {
  SignalVerdict v;
  const auto refuse = [&v](const std::string& text) {
    v.fail(text);
    return v;
  };
  const std::vector<Arg>& a = x.args;
  if (a.size() != 5) return refuse("mtcopy requires 5 input arguments!");
  if (x.nlhs > 0) return refuse("Too many output arguments for mtcopy, none required!");
  if (a[0].kind != Kind::Double) return refuse("Argument 1 must be a real double matrix!");
  v.m = a[0].rows();
  v.n = a[0].cols();
  if (!range_ok(a[1], 2, v.m, "row", v.r0, v.nr, v)) return v;
  if (!range_ok(a[2], 3, v.n, "colomn", v.c0, v.nc, v)) return v;
  if (!a[3].full_double()) return refuse("Argument 4 must be a double matrix!");
  if (a[3].rows() < v.nr) return refuse("Argument 4 has not the number of rows as given by arg 2!");
  if (a[3].cols() != v.nc)
    return refuse("Argument 4 has not the number of columns as given by arg 3!");
  if (shares(x, 0, 3))
    return refuse("Argument 1 must not share its data with the arguments it is computed from!");
  if (!cpus_ok(a[4], 5, v)) return v;
  v.in_place = true;
  v.target = 0;
  return v;
}

SignalVerdict judge_signal(const Input& x) {
  switch (x.plugin->family) {
    case Family::Conv:
      return judge_mtconv(x);
    case Family::FftConv:
      return judge_mtfftconv(x);
    case Family::SumFftConv:
      return judge_mtsumfftconv(x);
    default:
      return judge_mtcopy(x);
  }
}

// The workers of a call: the CPU count truncated toward zero (saturated), at most one per column.
double signal_threads(double cpus, std::size_t ncols) {
  return std::min(std::min(std::trunc(cpus), 2147483647.0), static_cast<double>(ncols));
}

// The columns the workers share: the block's for mtcopy, the signals' otherwise.
std::size_t signal_columns(const Input& x, const SignalVerdict& v) {
  return x.plugin->family == Family::Copy ? v.nc : v.n;
}

bool signal_too_costly(const Input& x, const SignalVerdict& v) {
  if (!v.valid) return false;  // refused before any work
  if (signal_threads(v.cpus, signal_columns(x, v)) > kSignalThreads) return true;
  const double m = static_cast<double>(v.m), n = static_cast<double>(v.n);
  const double k = static_cast<double>(v.k), l = static_cast<double>(v.l);
  switch (x.plugin->family) {
    case Family::Conv:
      return m * k > kConvColumnWork || m * k * n > kConvWork;
    case Family::FftConv:
    case Family::SumFftConv:
      return static_cast<double>(v.o) > kFftLength ||
             static_cast<double>(v.o) * n * std::max(l, 1.0) > kFftWork;
    default:
      return false;
  }
}

// Bits of two double sequences.
bool same_doubles(const double* p, const double* q, std::size_t n) {
  return n == 0 || std::memcmp(p, q, n * sizeof(double)) == 0;
}

// The values of an argument's array now (its real part).
std::vector<double> now_values(const mxArray* a) { return standalone::values(a); }

// The arrays a call was given, as the entry received them.
std::vector<const Arg*> signal_call_args(const Input& x) {
  std::vector<const Arg*> args;
  for (std::size_t k = 0; k < x.args.size(); ++k) args.push_back(&x.passed(k));
  return args;
}

// Every double argument but the target, or every one, holds the values it was made with.
void check_untouched(const Input& x, int target, const std::string& what) {
  for (std::size_t k = 0; k < x.args.size(); ++k) {
    const Arg& a = x.passed(k);
    if (!a.full_double()) continue;
    if (target >= 0 && &a == &x.passed(static_cast<std::size_t>(target))) continue;
    const std::vector<double> v = now_values(a.array.get());
    if (v.size() != a.re.size() || !same_doubles(v.data(), a.re.data(), v.size()))
      broken(what + " changed argument " + std::to_string(k + 1));
  }
}

// mtconv's columns by the help text's definition: for column i with kernel b, i outer and j
// inner, p = b[j] * a[i] and y[i + j] = p + y[i + j] ("=" from zeros, "+=" from the target), or
// y[i + j] = y[i + j] - p ("-=").
std::vector<double> mtconv_model(const Input& x, const SignalVerdict& v) {
  const std::vector<double>& a = x.args[0].re;
  const std::vector<double>& b = x.args[1].re;
  std::vector<double> y = v.in_place ? x.args[3].re : std::vector<double>(v.o * v.n, 0.0);
  for (std::size_t c = 0; c < v.n; ++c) {
    const double* ac = a.data() + c * v.m;
    const double* bc = b.data() + (v.per_column ? c * v.k : 0);
    double* yc = y.data() + c * v.o;
    if (v.mode == 0)
      for (std::size_t r = 0; r < v.o; ++r) yc[r] = 0.0;
    for (std::size_t i = 0; i < v.m; ++i)
      for (std::size_t j = 0; j < v.k; ++j) {
        const double p = bc[j] * ac[i];
        yc[i + j] = v.mode == 2 ? yc[i + j] - p : p + yc[i + j];
      }
  }
  return y;
}

// The direct convolutions that mtfftconv and mtsumfftconv approximate, in long double, and each
// column's tolerance: a transform's error at any sample is bounded by a few units of rounding
// times log2 of its length times sum |a| sum |b| of the column's terms (for a sum, over its
// pages), 1e-9 of that is far above it; 1e-300 more allows for subnormal terms. Columns whose
// terms are not all finite, or whose sums exceed 1e300, are not modelled (nan tolerance).
struct FftModel {
  std::vector<long double> y;   // o x n
  std::vector<long double> tol;  // per column
};

FftModel fft_model(const Input& x, const SignalVerdict& v) {
  FftModel f;
  f.y.assign(v.o * v.n, 0.0L);
  f.tol.assign(v.n, 0.0L);
  const bool sum = x.plugin->family == Family::SumFftConv;
  const std::vector<double>& a = x.args[0].re;
  const std::vector<double>& b = x.args[1].re;
  const std::size_t pages = sum ? v.l : 1;
  for (std::size_t c = 0; c < v.n; ++c) {
    long double* yc = f.y.data() + c * v.o;
    bool finite = true;
    for (std::size_t d = 0; d < pages; ++d) {
      const double* ac = a.data() + (d * v.n + c) * v.m;
      const double* bc = b.data() + (sum ? d * v.k : v.per_column ? c * v.k : 0);
      long double sa = 0, sb = 0;
      for (std::size_t i = 0; i < v.m; ++i) sa += std::fabs(static_cast<long double>(ac[i]));
      for (std::size_t j = 0; j < v.k; ++j) sb += std::fabs(static_cast<long double>(bc[j]));
      if (!std::isfinite(static_cast<double>(sa)) || !std::isfinite(static_cast<double>(sb)) ||
          sa > 1e300L || sb > 1e300L || sa * sb > 1e300L)
        finite = false;
      f.tol[c] += 1e-9L * (sa + 1e-300L) * (sb + 1e-300L);
      for (std::size_t i = 0; i < v.m; ++i)
        for (std::size_t j = 0; j < v.k; ++j)
          yc[i + j] += static_cast<long double>(ac[i]) * static_cast<long double>(bc[j]);
    }
    f.tol[c] = finite ? f.tol[c] + 1e-300L : std::nanl("");
  }
  return f;
}

// Sample r of column c of an FFT plug-in's result, against the model from the target's prior
// value: within the column's tolerance, and the rounding of the add or subtract in place.
bool fft_sample_close(const FftModel& f, const SignalVerdict& v, std::size_t c, std::size_t r,
                      double got, double prior) {
  const long double tol = f.tol[c];
  if (std::isnan(static_cast<double>(tol))) return true;  // not modelled
  const long double ref = f.y[c * v.o + r];
  if (v.mode == 0) return std::fabs(static_cast<long double>(got) - ref) <= tol;
  if (!std::isfinite(prior) || std::fabs(prior) > 1e300) return true;
  const long double p = prior;
  const long double want = v.mode == 1 ? p + ref : p - ref;
  const long double eps = 0x1p-51L;
  return std::fabs(static_cast<long double>(got) - want) <=
         tol + eps * (std::fabs(p) + std::fabs(ref) + tol);
}

// mtcopy's destination after the call: the block's first rows in its region, the rest as before.
std::vector<double> mtcopy_model(const Input& x, const SignalVerdict& v) {
  std::vector<double> y = x.args[0].re;
  const std::vector<double>& b = x.args[3].re;
  const std::size_t m4 = x.args[3].rows();
  for (std::size_t c = 0; c < v.nc; ++c)
    for (std::size_t r = 0; r < v.nr; ++r) y[(v.c0 + c) * v.m + v.r0 + r] = b[c * m4 + r];
  return y;
}

double signal_work(const SignalVerdict& v) {
  return static_cast<double>(v.m) * static_cast<double>(v.k) * static_cast<double>(v.n) *
         static_cast<double>(std::max<std::size_t>(v.l, 1));
}

// The result of a successful call: the target's values now, or the new matrix's.
std::vector<double> result_values(const Input& x, const SignalVerdict& v,
                                  const standalone::Call& c) {
  if (v.in_place) return now_values(x.passed(static_cast<std::size_t>(v.target)).array.get());
  return now_values(c.out[0].get());
}

// The result (o x n, or mtcopy's destination) against the model of the plug-in, column by
// column; with partial set (an interrupted in-place call) a column may hold its prior values
// instead.
void check_signal_values(const Input& x, const SignalVerdict& v, const std::vector<double>& got,
                         bool partial) {
  const Family f = x.plugin->family;
  const std::string name = x.plugin->name;
  if (f == Family::Copy) {
    const std::vector<double> want = mtcopy_model(x, v);
    const std::vector<double>& prior = x.args[0].re;
    for (std::size_t c = 0; c < v.n; ++c) {
      const double* g = got.data() + c * v.m;
      const bool block = c >= v.c0 && c < v.c0 + v.nc;
      if (same_doubles(g, want.data() + c * v.m, v.m)) continue;
      if (partial && block && same_doubles(g, prior.data() + c * v.m, v.m)) continue;
      broken("mtcopy wrote column " + std::to_string(c + 1) + " of the destination otherwise than " +
             (block ? "the block says" : "it was"));
    }
    return;
  }
  if (signal_work(v) > kModelWork) return;
  const std::vector<double> prior = v.in_place ? x.args[3].re : std::vector<double>();
  if (f == Family::Conv) {
    const std::vector<double> want = mtconv_model(x, v);
    for (std::size_t c = 0; c < v.n; ++c) {
      bool same = true;
      for (std::size_t r = 0; r < v.o && same; ++r)
        same = same_bits_or_nan(got[c * v.o + r], want[c * v.o + r]);
      if (same) continue;
      if (partial && same_doubles(got.data() + c * v.o, prior.data() + c * v.o, v.o)) continue;
      for (std::size_t r = 0; r < v.o; ++r)
        if (!same_bits_or_nan(got[c * v.o + r], want[c * v.o + r])) {
          char line[200];
          std::snprintf(line, sizeof line,
                        "mtconv: sample %zu of column %zu is %.17g, the plain loop's %.17g", r + 1,
                        c + 1, got[c * v.o + r], want[c * v.o + r]);
          broken(line);
        }
    }
    return;
  }
  const FftModel model = fft_model(x, v);
  for (std::size_t c = 0; c < v.n; ++c) {
    bool close = true;
    std::size_t bad = 0;
    for (std::size_t r = 0; r < v.o && close; ++r) {
      close = fft_sample_close(model, v, c, r, got[c * v.o + r],
                               v.in_place ? prior[c * v.o + r] : 0.0);
      bad = r;
    }
    if (close) continue;
    if (partial && same_doubles(got.data() + c * v.o, prior.data() + c * v.o, v.o)) continue;
    char line[280];
    std::snprintf(line, sizeof line,
                  "%s: sample %zu of column %zu is %.17g, the direct convolution %.17Lg (tolerance "
                  "%.3Lg, mode %d from %.17g)",
                  name.c_str(), bad + 1, c + 1, got[c * v.o + bad], model.y[c * v.o + bad],
                  model.tol[c], v.mode, v.in_place ? prior[c * v.o + bad] : 0.0);
    broken(line);
  }
}

// An interrupted call's console: nothing, or for one worker of mtconv, mtfftconv and
// mtsumfftconv the serial line; otherwise at most one line per worker, each naming its slice of
// columns.
void check_signal_bail_out(const Input& x, const SignalVerdict& v, const std::string& console,
                           double cpus) {
  const std::string name = x.plugin->name;
  const std::size_t ncols = signal_columns(x, v);
  const bool computes = !(x.plugin->fft() && (v.o == 0 || v.n == 0));
  if (!computes || ncols == 0) {
    if (!console.empty()) broken(name + " printed \"" + escaped(console) + "\" with nothing to do");
    return;
  }
  const std::int64_t n = static_cast<std::int64_t>(signal_threads(cpus, ncols));
  if (n <= 1 && x.plugin->family != Family::Copy) {
    if (!console.empty() && console != name + ": bailing out!\n")
      broken("an interrupted " + name + " printed \"" + escaped(console) + "\"");
    return;
  }
  std::vector<std::string> slices;
  const std::int64_t cols = static_cast<std::int64_t>(ncols);
  for (std::int64_t i = 0; i < n; ++i)
    slices.push_back(name + ": thread for column " + std::to_string(i * cols / n + 1) + " -> " +
                     std::to_string((i + 1) * cols / n) + " bailing out!\n");
  std::vector<std::string> seen;
  for (const std::string& l : lines_of(console)) {
    if (std::find(slices.begin(), slices.end(), l) == slices.end())
      broken("an interrupted " + name + " printed \"" + escaped(l) + "\", no slice's line");
    if (std::find(seen.begin(), seen.end(), l) != seen.end())
      broken("a worker of " + name + " bailed out twice: \"" + escaped(l) + "\"");
    seen.push_back(l);
  }
}

// A successful call's outputs: none in place; otherwise the o x n real double result (mtconv's
// even without an output asked for), and with two outputs the wisdom text, kept for later calls.
void check_signal_outputs(const Input& x, const SignalVerdict& v, const standalone::Call& c) {
  const std::string name = x.plugin->name;
  if (v.in_place) {
    for (const Array& a : c.out)
      if (a) broken(name + " returned an output in place");
    return;
  }
  const mxArray* y = c.out[0].get();
  if (!y) broken(name + " returned no result");
  if (!mxIsDouble(y) || mxIsComplex(y) || mxIsSparse(y) || mxGetNumberOfDimensions(y) != 2)
    broken(name + "'s result is no real double matrix");
  if (mxGetM(y) != v.o || mxGetN(y) != v.n)
    broken(name + "'s result is " + std::to_string(mxGetM(y)) + " x " + std::to_string(mxGetN(y)) +
           ", not " + std::to_string(v.o) + " x " + std::to_string(v.n));
  if (x.nlhs == 2) {
    const mxArray* w = c.out[1].get();
    if (!w || !mxIsChar(w)) broken(name + " returned no wisdom text");
    const std::string text = text_of_array(w);
    if (!wisdom_text(text)) broken(name + "'s wisdom fails the format test: \"" + escaped(text) + "\"");
    fft_state().exported(text);
  }
}

// The call again on the header's CPU count, on a fresh copy of the target: the same bits (the
// FFT plug-ins' within their tolerance when the call forgets the wisdom and plans by measuring,
// as a plan chosen by timing may differ), or an interrupt.
void signal_twin_check(const Input& x, const SignalVerdict& v, const std::vector<double>& first) {
  const Plugin& p = *x.plugin;
  const std::string name = p.name;
  std::vector<const Arg*> args = signal_call_args(x);
  const Arg cpus = scalar_arg(x.twin_cpus);
  args[static_cast<std::size_t>(v.cpus_at)] = &cpus;
  Arg fresh;
  if (v.in_place) {
    const Arg& t = x.args[static_cast<std::size_t>(v.target)];
    fresh = t.description();
    fresh.array = standalone::matrix(t.rows(), t.cols(), t.re);
    args[static_cast<std::size_t>(v.target)] = &fresh;
  }
  if (p.fft() && x.nlhs == 2) fft_state().measured[p.family == Family::SumFftConv] = true;
  const Outcome o = run(p.name, x.nlhs, args);
  const standalone::Call& d = o.call;
  if (d.failed && d.error == kCtrlC) {
    check_signal_bail_out(x, v, d.console, x.twin_cpus);
    return;
  }
  if (d.failed) broken(name + " on " + std::to_string(x.twin_cpus) + " CPUs refused: \"" +
                       escaped(d.error) + "\"");
  if (!d.console.empty()) broken(name + " printed \"" + escaped(d.console) + "\"");
  check_signal_outputs(x, v, d);
  const std::vector<double> second =
      v.in_place ? now_values(fresh.array.get()) : now_values(d.out[0].get());
  if (second.size() != first.size()) broken(name + " on another CPU count: another shape");
  const bool measured = p.fft() && fft_state().measured[p.family == Family::SumFftConv];
  if (v.forget && measured) {
    if (signal_work(v) > kModelWork) return;
    const FftModel model = fft_model(x, v);
    const std::vector<double> prior = v.in_place ? x.args[3].re : std::vector<double>();
    for (std::size_t c = 0; c < v.n; ++c)
      for (std::size_t r = 0; r < v.o; ++r)
        if (!fft_sample_close(model, v, c, r, second[c * v.o + r],
                              v.in_place ? prior[c * v.o + r] : 0.0))
          broken(name + " on another CPU count (planned anew): sample " + std::to_string(r + 1) +
                 " of column " + std::to_string(c + 1) + " off the direct convolution");
    return;
  }
  if (!same_doubles(first.data(), second.data(), first.size()))
    broken(name + " gives other bits on " + std::to_string(x.twin_cpus) + " CPUs");
}

// The wisdom a two-output FFT call exported, passed back as argument 4 (for the same arguments
// otherwise): taken, and the same bits (the plans are found again, not made anew).
void wisdom_round_trip(const Input& x, const std::vector<double>& first,
                       const standalone::Call& c) {
  const std::string name = x.plugin->name;
  std::vector<const Arg*> args = signal_call_args(x);
  args.resize(3);
  const Arg wisdom = text_arg(text_of_array(c.out[1].get()));
  args.push_back(&wisdom);
  const Outcome o = run(name, 1, args);
  const standalone::Call& d = o.call;
  if (d.failed && d.error == kCtrlC) return;
  if (d.failed) broken(name + " refused the wisdom it exported: \"" + escaped(d.error) + "\"");
  if (!d.out[0] || mxGetM(d.out[0].get()) * mxGetN(d.out[0].get()) != first.size() ||
      !same_doubles(first.data(), mxGetPr(d.out[0].get()), first.size()))
    broken(name + " gives other bits with the wisdom it exported");
}

// A call of a signal plug-in: refused calls fail with their exact text, print nothing and change
// no argument; valid ones never fail but by an interrupt (with their workers' bail-out lines) or,
// importing a text that is no genuine wisdom, FFTW's refusal; otherwise they print nothing,
// change nothing but the target, and give the help texts' results.
void check_signal(const Input& x, const SignalVerdict& v, const Outcome& o) {
  const standalone::Call& c = o.call;
  const std::string name = x.plugin->name;
  const std::size_t slots = static_cast<std::size_t>(std::max(x.nlhs, 1));
  if (c.out.size() != slots) broken("the host returned another number of output slots");
  const std::size_t newlines =
      static_cast<std::size_t>(std::count(c.error.begin(), c.error.end(), '\n'));
  if (c.error.size() > 200 || newlines > 1) broken("an error text longer than a line");
  if (!c.failed && !c.error.empty()) broken("an error text without a failure");
  if (c.failed)
    for (const Array& a : c.out)
      if (a) broken("a failed call left an output");
  if (!v.valid) {
    if (!c.failed) broken(name + ": invalid arguments accepted (\"" + escaped(v.message) + "\")");
    if (c.error != v.message)
      broken("expected the error \"" + escaped(v.message) + "\", got \"" + escaped(c.error) + "\"");
    if (!c.console.empty()) broken("an argument error printed \"" + escaped(c.console) + "\"");
    check_untouched(x, -1, "a refused call");
    return;
  }
  if (c.failed) {
    if (c.error == kCtrlC) {
      check_signal_bail_out(x, v, c.console, v.cpus);
      check_untouched(x, v.in_place ? v.target : -1, "an interrupted call");
      if (v.in_place) check_signal_values(x, v, result_values(x, v, c), true);
      return;
    }
    if (v.import_unsure && c.error == kWisdomRefused) {
      if (!c.console.empty()) broken("a refused import printed \"" + escaped(c.console) + "\"");
      check_untouched(x, -1, "a refused import");
      return;
    }
    broken(name + ": valid arguments refused: \"" + escaped(c.error) + "\"");
  }
  if (!c.console.empty()) broken(name + " printed \"" + escaped(c.console) + "\"");
  check_signal_outputs(x, v, c);
  check_untouched(x, v.in_place ? v.target : -1, "a call");
  const std::vector<double> got = result_values(x, v, c);
  check_signal_values(x, v, got, false);
  // A target passed as another argument too is that one's array: no fresh copy stands for it.
  const bool aliased = v.in_place && (x.alias_t == v.target || x.alias_s == v.target);
  if (x.twin && !aliased && signal_threads(x.twin_cpus, signal_columns(x, v)) <= kSignalThreads &&
      signal_work(v) <= kModelWork) {
    signal_twin_check(x, v, got);
    if (x.nlhs == 2) wisdom_round_trip(x, got, c);
  }
}

// Host-side planner setting for the whole process: measured plans (after a call with two
// outputs) search for at most 2 ms each, so that planning anew stays quick; what the plug-ins
// do with their plans is the same.
void signal_setup() {
  static const bool once = [] {
    fftw_set_timelimit(0.002);
    return true;
  }();
  (void)once;
}

void run_signal(const Input& x) {
  signal_setup();
  const SignalVerdict v = judge_signal(x);
  if (signal_too_costly(x, v)) return;
  const Plugin& p = *x.plugin;
  // The rigor switches at the start of every call with two outputs, refused or not.
  if (p.fft() && x.nlhs == 2) fft_state().measured[p.family == Family::SumFftConv] = true;
  const Outcome o = run(p.name, x.nlhs, signal_call_args(x));
  check_signal(x, v, o);
}

// --- Bounds on the work of one call.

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
      footprint_check(x);
    }
    twin_check(x, v, o);
  }
  return 0;
}
