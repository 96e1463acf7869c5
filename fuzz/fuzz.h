// What the fuzz target's driver (driver.cc) and its family files (single.cc, arrays.cc,
// analytic.cc, imaging.cc, signal.cc, model.cc, echo.cc) share: the table of plug-ins and its
// entries, the fuzzer's bytes, the arguments read from them and the verdict on them, a call's
// outcome, and the helpers that more than one family's checks or models use.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standalone.h"

namespace fuzz {

using standalone::Array;

constexpr double kMaxThreads = 128;
constexpr double kTwinColumns = 4194304;  // 2^22 column samples over all points
inline constexpr char kCtrlC[] = "CTRL-C pressed!\n";

// Traps, naming the invariant that broke.
[[noreturn]] void broken(const std::string& what);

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
  // The pulse-echo plug-ins (with Points, SoundSpeed, Weights, Delay and Cpus).
  EchoCentres,     // N x 3 element centres, a few; [] (0 x 0) for a single element or the
                   // transmitting array
  LawName,         // "focus", "plane", "diverging" or "single"
  LawPar,          // the law's T x 3 points, T x 1 or T x 2 angles, or element numbers
  ShapeName,       // "rect", "circ", "line", "cylind_f", "cylind_d", "sphere_f", "sphere_d"
  RxShape,         // the receiving array's shape, or []
  EchoGeometry,    // the shape's [A B], R, A, [A B R] or [R RCURV]
  RxGeometry,      // the receiving array's geometry, or []
  EchoCells,       // [dx dy dt]
  Tau,             // N x T element delays, or []
  EchoWeights,     // N x T or N x 1 element weights, or []
  Scatterers,      // ns x 3 scatterer positions
  Amplitudes,      // ns amplitudes, or []
  EchoMedium,      // [V CP ALPHA] or [V CP ALPHA RHO]
  Wavelet,         // NW samples, any vector shape (vemba_pressure's V too)
  EchoWindow,      // [T0 NT], or []
  Units,           // "sir" or "pressure"
  PressureH,       // NT x no SIRs
  PressureMedium,  // [DT RHO] or [DT RHO CP]
  PressureRx,      // NTRX x no receiving SIRs, or one column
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
  AnRect,      // anrect
  AnCirc,      // ancirc
  AnSCirc,     // anscirc
  Att,         // vemba_att
  Bfsum,       // bfsum
  BfsumArr,    // bfsum_arr
  Synfoc,      // synfoc and synfoc_p
  Conv,        // mtconv
  Copy,        // mtcopy
  FftConv,     // mtfftconv
  SumFftConv,  // mtsumfftconv
  CellModel,   // vemba_cellmodel
  TxLaw,       // vemba_txlaw
  TimeWin,     // vemba_timewin
  Pressure,    // vemba_pressure
  PulseEcho,   // vemba_pulse_echo and vemba_pulse_echo_p
};

inline constexpr char kUnknownLevel[] = "Unknown error level!";
inline constexpr char kPointsMsg[] =
    "Argument 1 must be a (number of observation points) x 3 matrix!";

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
  // The pulse-echo plug-ins: optional trailing arguments, judges and checks of their own.
  bool echo() const {
    return family == Family::TxLaw || family == Family::TimeWin || family == Family::Pressure ||
           family == Family::PulseEcho;
  }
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

// Texts of the entries of more than one family.
inline constexpr char kScalar2[] = "Argument 2 must be a scalar!";
inline constexpr char kCylShape[] = "Argument 2 must be a vector of length 3!";

using P = Pos;

// An entry of the table and its number: h0 picks the entry by its number, which never changes
// (the seeds depend on it). Each family file gives its own entries; the driver orders them by
// number into the table, whose numbers run from 0 without a gap or a repeat.
struct Entry {
  int number;
  Plugin plugin;
};
std::vector<Entry> single_entries();    // single.cc
std::vector<Entry> array_entries();     // arrays.cc
std::vector<Entry> analytic_entries();  // analytic.cc
std::vector<Entry> imaging_entries();   // imaging.cc
std::vector<Entry> signal_entries();    // signal.cc
std::vector<Entry> model_entries();     // model.cc
std::vector<Entry> echo_entries();      // echo.cc

// The entry of that name (a twin, or the single element an array is compared with).
const Plugin& plugin_named(const std::string& name);

// The keywords of the text positions that are a family's own (signal.cc, model.cc).
extern const char kExportedWisdom[];
extern const std::vector<std::string> kSignalTexts;
extern const std::vector<std::string> kCellModels;
extern const std::vector<std::string> kLaws;    // echo.cc
extern const std::vector<std::string> kShapes;  // echo.cc, the single elements' shapes last
extern const std::vector<std::string> kUnits;   // echo.cc
// The number of values of a shape's geometry (an index into kShapes; 2 for none).
int shape_values(int shape);
// The fewest arguments a pulse-echo entry takes (the others are optional).
std::size_t echo_fewest(const Plugin& p);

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

// The awkward numbers (NaN, +-Inf, 1e300, 2^31, 2^53, tiny, -0, ...) any value may be.
const std::vector<double>& awkward();

// --- Arguments.

enum class Kind { Double, Complex, Single, Int32, Logical, Char, Cell, Struct, Sparse, Text };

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

Arg scalar_arg(double value);
Arg text_arg(const std::string& s);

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
  // vemba_cellmodel: the environment the call starts from, an index into kPriorModels (model.cc).
  int prior = 0;
  // The array passed at position k.
  const Arg& passed(std::size_t k) const {
    return static_cast<int>(k) == alias_t ? args[static_cast<std::size_t>(alias_s)] : args[k];
  }
};

// The text of a character array, up to its first NUL.
std::string text_of_array(const mxArray* a);

// The signal plug-ins' own decoding (signal.cc): the wisdom text that kExportedWisdom stands for,
// and an element of an mtcopy range.
std::string exported_wisdom();
double range_value(Bytes& in, std::size_t dim);

// --- What a call should do with its arguments, as the help texts and the frame describe it.

// The sample count of the 4th sampling value: truncated toward zero, NaN gives 0, saturated to
// the 32-bit range; a negative count gives no rows.
inline std::int64_t expected_rows(double nt) {
  if (std::isnan(nt)) return 0;
  const double t = std::trunc(nt);
  if (t >= 2147483647.0) return 2147483647;
  if (t <= 0) return 0;
  return static_cast<std::int64_t>(t);
}

// A cylinder's rim height, half opening angle and angular step for its chord b, radius R and
// arc step dy.
struct Arc {
  double zedge, phimax, dphi;
};
inline Arc arc_of(double b, double R, double dy) {
  Arc c;
  c.zedge = R - std::sqrt(R * R - (b / 2) * (b / 2));
  c.phimax = std::atan((b / 2) / (R - c.zedge));
  c.dphi = std::asin(dy / R);
  return c;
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

Verdict judge(const Input& x);

// --- Calls.

struct Outcome {
  standalone::Call call;
  bool interrupt_asked = false;
};

std::string escaped(const std::string& s, std::size_t most = 80);
Outcome run(const std::string& name, int nlhs, const std::vector<const Arg*>& args);

// Runs fn with VEMBA_CELL_MODEL at model, then puts the fuzzer's own setting back.
template <class Fn>
void under_cell_model(const char* model, Fn&& fn) {
  const char* before = std::getenv("VEMBA_CELL_MODEL");
  const std::string saved = before ? before : "";
  setenv("VEMBA_CELL_MODEL", model, 1);
  fn();
  if (before)
    setenv("VEMBA_CELL_MODEL", saved.c_str(), 1);
  else
    unsetenv("VEMBA_CELL_MODEL");
}

// The call's required arguments at the ignore level, two outputs, under the model (nullptr: the
// fuzzer's own setting).
Outcome ignore_run(const Input& x, const char* model = nullptr);
std::vector<std::string> lines_of(const std::string& s);
void check_common(const Input& x, const Verdict& v, const standalone::Call& c);
bool same_outputs(const standalone::Call& a, const standalone::Call& b);

inline bool same_bits_or_nan(double p, double q) {
  return std::memcmp(&p, &q, sizeof p) == 0 || (std::isnan(p) && std::isnan(q));
}

// --- The lossless models.

struct Model {
  std::vector<double> h;              // nt x no, column-major
  std::vector<std::int64_t> offsets;  // of every cell out of bounds, in point and cell order
};

// The 32-bit sample count the plug-ins use for the bounds (may be negative).
inline std::int64_t count_of(double nt) {
  if (std::isnan(nt)) return 0;
  return std::min(std::max(std::trunc(nt), -2147483648.0), 2147483647.0);
}

// How far a rounded sample lies outside 0 .. nt - 1: NaN and values beyond the 32-bit range count
// as the range's ends; the result is saturated to the 32-bit range.
inline std::int64_t offset_of(double t, std::int64_t nt) {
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

// The single elements' model (single.cc).
Model single_model(const Input& x, const Verdict& verdict);

// The arrays' models and their element laws, which bfsum_arr shares (arrays.cc).

// The extent of an array's n element centres, as the help texts state it: xmax and ymax the
// largest |x_i| and |y_i| (each replaced only by a strictly greater one), rmax =
// sqrt(ymax^2 + xmax^2).
struct Extent {
  double xmax = 0, ymax = 0, rmax = 0;
};
Extent extent_of(const double* cx, const double* cy, std::size_t n);

// An array call's element laws: the methods (indexes into kArrMethods, kSteers and kApods),
// their parameters, the sound speed and the extent.
struct Laws {
  int focus = 0, steer = 0, apod = 0;
  double F = 0, theta = 0, phi = 0, p = 0, cp = 0;
  const double* delays = nullptr;   // "ud" focusing
  const double* weights = nullptr;  // "ud" apodization
  Extent e;
};
void element_laws(const Laws& l, std::size_t i, double xc, double yc, double& focus, double& steer,
                  double& weight);
// The laws of a valid element array call (not the annular array).
Laws laws_of(const Input& x, const Verdict& verdict);
Model array_model(const Input& x, const Verdict& verdict);
Model annular_model(const Input& x, const Verdict& verdict);
void single_check(const Input& x, const Verdict& v);

// A lossless SIR call under the exact cell model, against the same call at the ignore level under
// the point model and under the footprint model (exact.cc).
void exact_check(const Input& x, const Verdict& v, const Outcome& point, const Outcome& foot);

// --- The calls and checks of the other families.

void check_analytic(const Input& x, const Verdict& v, const Outcome& o);   // analytic.cc
void check_delay_sum(const Input& x, const Verdict& v, const Outcome& o);  // imaging.cc
void check_synfoc(const Input& x, const Verdict& v, const Outcome& o);
std::int64_t synfoc_threads(double cpus, std::size_t no);
void run_signal(const Input& x);                                        // signal.cc
void check_window(const Input& x, const Verdict& v, const Outcome& o);  // model.cc
void run_cellmodel(const Input& x);
void run_echo(const Input& x);  // echo.cc

}  // namespace fuzz
