// The pulse-echo plug-ins vemba_txlaw, vemba_timewin, vemba_pressure, vemba_pulse_echo and
// vemba_pulse_echo_p: their entries of the table, their texts, their judges and what they are
// held to.
//
// Each fails with the exact text of the first wrong count or argument, in the order of its help
// text and code (an option text read up to its first NUL and only when shorter than 56
// characters), prints nothing, and refuses nothing with a text its help does not give.
// vemba_txlaw gives N x T delays and weights: a "single" transmit's delays are 0 and its weights
// those of its one element (1 without APOD), the other laws' weights APOD (or 1) in every column,
// and on ordinary arguments (every value within 1e100, CP at least 1e-100) finite delays that
// are the help text's formulas to rounding. vemba_timewin refuses valid arguments only with its
// window text, and only when a bound on the arrivals reaches the 32-bit or 2^53 limits; it gives
// a no x 1 DELAY of whole sampling periods and an NT of at least 0 (0 without points), and on a
// few points of a sound element the SIR plug-in of the same shape (the array plug-in for an array
// of rectangles, discs or cylinders, the single element moved to each centre for lines and caps),
// fired with the same delays, never falls out of that window at the stop level, under either
// cell model. vemba_pressure gives the sizes and T0 of its help text and every column the direct
// double loop of its difference stencil's convolution, to rounding. vemba_pulse_echo and
// vemba_pulse_echo_p give an NT x E x T array (NT x E for one transmit; NT the window's when one
// is given, its T0 the window's), never "An echo fell outside its window!", refuse valid
// arguments only with the echoes' length text and only when a bound on the echoes' times
// reaches the limits, hold no NaN on ordinary arguments (every value within 1e6, the scatterers
// off the elements), and on the compared inputs give each other's bits on several thread counts
// and, under the footprint cell model, RF of the same rows and T0 (its windows the same).
//
// The calls are bounded: vemba_pressure to 2^26 products (its model to 2^22), vemba_timewin's
// check to 2^18 cells over its calls, and a pulse-echo call to 2^20 cell visits over its
// scatterers, transmits and elements, 2^24 convolution products and 2^22 samples of RF (its twins
// to 2^18 cell visits), from bounds on its windows made here.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fuzz.h"
#include "standalone.h"

namespace fuzz {

const std::vector<std::string> kLaws{"focus", "plane", "diverging", "single"};
// The arrays' shapes first, as the plug-ins list them.
const std::vector<std::string> kShapes{"rect", "circ",     "cylind_f", "cylind_d",
                                       "line", "sphere_f", "sphere_d"};
const std::vector<std::string> kUnits{"sir", "pressure"};

namespace {

enum Shape { kRect = 0, kCirc, kCylindF, kCylindD, kLine, kSphereF, kSphereD };
enum Law { kFocus = 0, kPlane, kDiverging, kSingle };

bool cylinder(int shape) { return shape == kCylindF || shape == kCylindD; }

// The entries' argument lists.
std::vector<Pos> pulse_echo_args(bool threaded) {
  std::vector<Pos> a{P::Scatterers, P::Amplitudes,  P::ShapeName, P::EchoGeometry, P::EchoCentres,
                     P::Tau,        P::EchoWeights, P::RxShape,   P::RxGeometry,   P::EchoCentres,
                     P::EchoCells,  P::EchoMedium,  P::Wavelet};
  if (threaded) a.push_back(P::Cpus);
  a.push_back(P::EchoWindow);
  a.push_back(P::Units);
  return a;
}

}  // namespace

int shape_values(int shape) {
  switch (shape) {
    case kCirc:
    case kLine:
      return 1;
    case kCylindF:
    case kCylindD:
      return 3;
    default:
      return 2;
  }
}

std::vector<Entry> echo_entries() {
  return {
      // The pulse-echo plug-ins, appended after vemba_cellmodel: optional trailing arguments
      // (see echo_fewest), at most two outputs (vemba_timewin three).
      {42,
       {"vemba_txlaw",
        nullptr,
        Family::TxLaw,
        {P::EchoCentres, P::LawName, P::LawPar, P::SoundSpeed, P::Weights},
        2,
        "vemba_txlaw requires 4 or 5 input arguments!",
        "Too many output arguments for vemba_txlaw!",
        "",
        "",
        ""}},
      {43,
       {"vemba_timewin",
        nullptr,
        Family::TimeWin,
        {P::Points, P::ShapeName, P::EchoGeometry, P::EchoCentres, P::EchoCells, P::SoundSpeed,
         P::Tau, P::EchoWeights},
        3,
        "vemba_timewin requires 6 to 8 input arguments!",
        "Too many output arguments for vemba_timewin!",
        "",
        "",
        ""}},
      {44,
       {"vemba_pressure",
        nullptr,
        Family::Pressure,
        {P::PressureH, P::Wavelet, P::PressureMedium, P::Delay, P::PressureRx},
        2,
        "vemba_pressure requires 4 or 5 input arguments!",
        "Too many output arguments for vemba_pressure!",
        "",
        "",
        ""}},
      {45,
       {"vemba_pulse_echo", "vemba_pulse_echo_p", Family::PulseEcho, pulse_echo_args(false), 2,
        "vemba_pulse_echo requires 13 to 15 input arguments!",
        "Too many output arguments for vemba_pulse_echo!", "", "", ""}},
      {46,
       {"vemba_pulse_echo_p", "vemba_pulse_echo", Family::PulseEcho, pulse_echo_args(true), 2,
        "vemba_pulse_echo_p requires 14 to 16 input arguments!",
        "Too many output arguments for vemba_pulse_echo_p!", "", "", ""}},
  };
}

std::size_t echo_fewest(const Plugin& p) {
  switch (p.family) {
    case Family::TxLaw:
    case Family::Pressure:
      return 4;
    case Family::TimeWin:
      return 6;
    default:
      return p.threaded() ? 14 : 13;
  }
}

namespace {

// --- Texts.

std::string argument(std::size_t pos) { return "Argument " + std::to_string(pos); }
std::string double_text(std::size_t pos) { return argument(pos) + " must be a double matrix!"; }
std::string string_text(std::size_t pos) { return argument(pos) + " must be a string"; }
std::string length_text(std::size_t pos, int k) {
  return argument(pos) + " must be a vector of length " + std::to_string(k) + "!";
}
std::string finite_dims_text(std::size_t pos) {
  return argument(pos) + " must hold finite element dimensions!";
}
std::string chord_text(std::size_t pos) {
  return argument(pos) + " must hold a chord B of at most 2R!";
}
std::string tau_text(std::size_t pos) { return argument(pos) + " must have one row per element!"; }
std::string weights_text(std::size_t pos) {
  return argument(pos) + " must have one row per element and one column or one per transmit!";
}
const char kEchoDtLarge[] = "Argument 11 must hold a sampling period DT of at most 1e300 us!";
std::string dt_text(std::size_t pos) {
  return argument(pos) + " must hold a positive finite sampling period DT (not subnormal)!";
}
std::string cells_text(std::size_t pos) {
  return argument(pos) + " must hold positive finite cell sizes dx and dy!";
}

const char kTxCentres[] = "Argument 1 must be a (number of array elements) x 3 matrix!";
const char kTxFinite[] = "Argument 1 must hold finite element centres!";
const char kUnknownLaw[] = "Unknown transmit law! (focus, plane, diverging or single)";
const char kLawPoints[] = "Argument 3 must be a (number of transmits) x 3 matrix of points!";
const char kLawAngles[] = "Argument 3 must be a (number of transmits) x 1 or x 2 matrix of angles!";
const char kLawSines[] =
    "Argument 3 must hold angles whose sines have squares summing to at most 1!";
const char kLawNumbers[] = "Argument 3 must hold element numbers from 1 to the number of elements!";
const char kTxSpeed[] = "Argument 4 must be a positive finite sound speed!";
const char kTxApod[] = "Argument 5 must be a vector with one weight per element!";
const char kNoAperture[] = "The aperture has no element of non-zero weight!";

const char kWinPoints[] = "Argument 1 must be a (number of observation points) x 3 matrix!";
const char kWinShape[] = "Unknown element shape!";
const char kWinCentres[] = "Argument 4 must be a (number of array elements) x 3 matrix!";
const char kWinSpeed[] = "Argument 6 must be a positive finite sound speed!";
const char kWinTooLong[] = "The window holds more than 2147483647 samples!";

const char kPressureVector[] = "Argument 2 must be a vector!";
const char kPressureRho[] = "Argument 3 must hold a positive finite density RHO!";
const char kPressureCp[] = "Argument 3 must hold a positive finite sound speed CP!";
const char kPressureDelay[] =
    "Argument 4 must be a scalar or a vector with a length equal to the number of columns!";
const char kPressureRx[] = "Argument 5 must have one column or as many columns as argument 1!";
const char kPressureTooLarge[] = "The result would have more than 2147483647 rows or columns!";

const char kEchoScatterers[] = "Argument 1 must be a (number of scatterers) x 3 matrix!";
const char kEchoAmplitudes[] = "Argument 2 must be empty or hold one amplitude per scatterer!";
const char kEchoShape[] = "Unknown element shape! (rect, circ, cylind_f or cylind_d)";
const char kEchoTxCentres[] = "Argument 5  must a (number of array elements) x 3 matrix!";
const char kEchoRxCentres[] = "Argument 10  must a (number of array elements) x 3 matrix!";
const char kEchoCellsLength[] = "Argument 11 must be a vector of length 3!";
const char kEchoTooFine[] = "Argument 11 holds cell sizes dx and dy too small for the elements!";
const char kEchoMediumLength[] = "Argument 12 must be a vector of length 3 or 4!";
const char kEchoAlpha[] = "Argument 12 must hold an attenuation ALPHA of 0 to 1e6 dB/(cm MHz)!";
const char kEchoSpeed[] = "Argument 12 must hold a positive finite sound speed and density!";
const char kEchoWavelet[] = "Argument 13 must be a vector!";
const char kEchoUnits[] = "Unknown units! (sir or pressure)";
const char kEchoTooLong[] = "The echoes need more than 2147483647 samples!";
const char kEchoOutside[] = "An echo fell outside its window!";
const char kEchoThread[] = "Error when creating a new thread!";

// The texts a plug-in's help gives (its Errors section, and Ctrl-C's).
const std::set<std::string>& own_texts(const Plugin& p) {
  static const std::set<std::string> txlaw = [] {
    std::set<std::string> t{"vemba_txlaw requires 4 or 5 input arguments!",
                            "Too many output arguments for vemba_txlaw!",
                            kTxCentres,
                            kTxFinite,
                            string_text(2),
                            kUnknownLaw,
                            kLawPoints,
                            kLawAngles,
                            kLawSines,
                            kLawNumbers,
                            kTxSpeed,
                            kTxApod,
                            kNoAperture};
    for (int k : {1, 3, 4, 5}) t.insert(double_text(k));
    return t;
  }();
  static const std::set<std::string> timewin = [] {
    std::set<std::string> t{"vemba_timewin requires 6 to 8 input arguments!",
                            "Too many output arguments for vemba_timewin!",
                            kWinPoints,
                            string_text(2),
                            kWinShape,
                            finite_dims_text(3),
                            chord_text(3),
                            kWinCentres,
                            length_text(5, 3),
                            cells_text(5),
                            dt_text(5),
                            kWinSpeed,
                            tau_text(7),
                            weights_text(8),
                            kWinTooLong,
                            kCtrlC};
    for (int k : {1, 3, 4, 5, 6, 7, 8}) t.insert(double_text(k));
    for (int k : {1, 2, 3}) t.insert(length_text(3, k));
    return t;
  }();
  static const std::set<std::string> pressure = [] {
    std::set<std::string> t{"vemba_pressure requires 4 or 5 input arguments!",
                            "Too many output arguments for vemba_pressure!",
                            kPressureVector,
                            length_text(3, 2),
                            length_text(3, 3),
                            dt_text(3),
                            kPressureRho,
                            kPressureCp,
                            kPressureDelay,
                            kPressureRx,
                            kPressureTooLarge,
                            kCtrlC};
    for (int k : {1, 2, 3, 4, 5}) t.insert(double_text(k));
    return t;
  }();
  const auto echo = [](bool threaded) {
    std::set<std::string> t{kEchoScatterers,   kEchoAmplitudes,  string_text(3), string_text(8),
                            kEchoShape,        kEchoTxCentres,   kEchoRxCentres, tau_text(6),
                            weights_text(7),   kEchoCellsLength, cells_text(11), dt_text(11),
                            kEchoMediumLength, kEchoAlpha,       kEchoSpeed,     kEchoWavelet,
                            kEchoUnits,        kEchoTooLong,     kEchoOutside,   kCtrlC,
                            kEchoTooFine,      kEchoDtLarge};
    for (int g : {4, 9}) {
      for (int k : {1, 2, 3}) t.insert(length_text(g, k));
      t.insert(finite_dims_text(g));
      t.insert(chord_text(g));
    }
    for (int k : {1, 2, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}) t.insert(double_text(k));
    if (threaded) {
      t.insert("vemba_pulse_echo_p requires 14 to 16 input arguments!");
      t.insert("Too many output arguments for vemba_pulse_echo_p!");
      t.insert("Argument 14 must be a scalar!");
      t.insert("Argument 14 must be larger or equal to 1 (min number of CPUs)!");
      t.insert(double_text(15));
      t.insert("Argument 15 must be empty or a vector of length 2!");
      t.insert(string_text(16));
      t.insert(kEchoThread);
    } else {
      t.insert("vemba_pulse_echo requires 13 to 15 input arguments!");
      t.insert("Too many output arguments for vemba_pulse_echo!");
      t.insert("Argument 14 must be empty or a vector of length 2!");
      t.insert(string_text(15));
    }
    return t;
  };
  static const std::set<std::string> serial = echo(false), threaded = echo(true);
  switch (p.family) {
    case Family::TxLaw:
      return txlaw;
    case Family::TimeWin:
      return timewin;
    case Family::Pressure:
      return pressure;
    default:
      return p.threaded() ? threaded : serial;
  }
}

// A refusal with a text of the plug-in's own (the help's), or a finding.
void check_own_text(const Plugin& p, const standalone::Call& c) {
  if (c.failed && own_texts(p).count(c.error) == 0)
    broken(std::string(p.name) + " refused with \"" + escaped(c.error) +
           "\", a text its help does not give");
}

// --- Reading the arguments as the plug-ins do.

// The keyword an option text matches, or -1: a character array of fewer than 56 characters, up
// to its first NUL, among the first count words.
int option(const Arg& a, const std::vector<std::string>& words, std::size_t count) {
  if (!a.is_char() || a.count() >= 56) return -1;
  const std::string s = a.text.substr(0, a.text.find('\0'));
  for (std::size_t k = 0; k < count && k < words.size(); ++k)
    if (words[k] == s) return static_cast<int>(k);
  return -1;
}

bool all_finite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}
bool within(const std::vector<double>& v, double most) {
  return std::all_of(v.begin(), v.end(), [&](double x) { return std::fabs(x) <= most; });
}
bool positive_finite(double x) { return x > 0 && x <= DBL_MAX; }
bool sampling_period(double dt) { return dt >= DBL_MIN && dt <= DBL_MAX; }

// What a judge found: the first refusal's text, or a valid call; unsure once a test near its
// threshold may go either way (then any of the plug-in's texts may end the call).
struct Judged {
  bool valid = true;
  bool unsure = false;
  std::string message;
  Judged& fail(const std::string& text) {
    valid = false;
    if (!unsure) message = text;
    return *this;
  }
  Verdict verdict() const {
    Verdict v;
    v.kind = !valid ? Verdict::Invalid : unsure ? Verdict::Unsure : Verdict::Valid;
    v.message = message;
    return v;
  }
};

// An element's geometry read at pos for the shape: a double vector of its length, finite, a
// cylinder's |B| at most 2|R|.
bool read_geometry(const Arg& a, std::size_t pos, int shape, Judged& j, double g[3]) {
  const int k = shape_values(shape);
  if (!a.full_double()) return j.fail(double_text(pos)).valid;
  if (!a.vector_of(static_cast<std::size_t>(k))) return j.fail(length_text(pos, k)).valid;
  for (int i = 0; i < k; ++i) {
    if (!std::isfinite(a.re[static_cast<std::size_t>(i)]))
      return j.fail(finite_dims_text(pos)).valid;
    g[i] = a.re[static_cast<std::size_t>(i)];
  }
  if (cylinder(shape) && !(std::fabs(g[1]) <= 2 * std::fabs(g[2])))
    return j.fail(chord_text(pos)).valid;
  return true;
}

// Element delays (N x T, or none) and weights (N x T or N x 1, or none), as the plug-ins read
// them for n elements.
struct Firing {
  const double* tau = nullptr;
  const double* w = nullptr;
  bool w_per_transmit = false;
  std::size_t n = 0, transmits = 1;
  double delay(std::size_t i, std::size_t t) const { return tau ? tau[t * n + i] : 0.0; }
  double weight(std::size_t i, std::size_t t) const {
    return w ? w[(w_per_transmit ? t : 0) * n + i] : 1.0;
  }
};

bool read_firing(const Arg* tau, std::size_t tau_pos, const Arg* w, std::size_t w_pos,
                 std::size_t n, Judged& j, Firing& f) {
  f.n = n;
  if (tau) {
    if (!tau->full_double()) return j.fail(double_text(tau_pos)).valid;
    if (tau->count() != 0) {
      if (tau->rows() != n || tau->cols() < 1) return j.fail(tau_text(tau_pos)).valid;
      f.tau = tau->re.data();
      f.transmits = tau->cols();
    }
  }
  if (!w) return true;
  if (!w->full_double()) return j.fail(double_text(w_pos)).valid;
  if (w->count() != 0) {
    const std::size_t cols = w->cols();
    if (!(w->rows() == n && (cols == 1 || !f.tau || cols == f.transmits)))
      return j.fail(weights_text(w_pos)).valid;
    f.w = w->re.data();
    f.w_per_transmit = cols != 1;
    if (!f.tau) f.transmits = cols;
  }
  return true;
}

// --- Bounds on an element's cells and arrivals.

// The cells of one element of the shape (an upper bound; NaN or Inf when there is no bound).
double element_cells(int shape, const double* g, double dx, double dy) {
  const double a = std::fabs(g[0]);
  switch (shape) {
    case kRect:
      return (a / dx + 1) * (std::fabs(g[1]) / dy + 1);
    case kCirc:
    case kSphereF:
    case kSphereD:
      return M_PI * a * a / (dx * dy) + 2 * a / dy + 1;
    case kLine:
      return a / dx + 1;
    default: {
      const Arc c = arc_of(std::fabs(g[1]), std::fabs(g[2]), dy);
      if (!(c.dphi > 0)) return INFINITY;
      const double rows = c.phimax > 0 ? 2 * c.phimax / c.dphi + 1 : 1;
      return rows * (a / dx + 1);
    }
  }
}

// A distance that holds every cell of an element of the shape from its centre, wherever the
// plug-ins place it (discs in z = 0, cylinders on y = 0, a convex one's apex at -z): the
// geometry's values and the cells, twice, and the centre's y and z moves. A cap's cells spread
// their footprints by up to 1 + the sphere's slope at the rim times their size; a rim on the
// equator has no finite slope, and its cells near it are held to a slope of 2^21.
double element_reach(const double* g, int shape, double dx, double dy, double cy, double cz) {
  const int k = shape_values(shape);
  double r = dx + dy;
  if (shape == kSphereF || shape == kSphereD) {
    const double rim = std::fabs(g[0]), rc = std::fabs(g[1]);
    const double slope = rim < rc ? rim / std::sqrt((rc - rim) * (rc + rim)) : INFINITY;
    r *= 1 + (std::isfinite(slope) ? slope : 0x1p21);
  }
  for (int i = 0; i < k; ++i) r += std::fabs(g[i]);
  return 2 * r + std::fabs(cy) + 2 * std::fabs(cz);
}

double distance(double x, double y, double z, double cx, double cy, double cz) {
  return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz));
}

// The element centres of an argument (N x 3, column-major), or one at the origin.
struct Centres {
  std::vector<double> c;  // N x 3
  std::size_t n = 0;
  double x(std::size_t i) const { return c[i]; }
  double y(std::size_t i) const { return c[n + i]; }
  double z(std::size_t i) const { return c[2 * n + i]; }
};

Centres centres_of(const Arg* a) {
  Centres c;
  if (!a || a->count() == 0) {
    c.n = 1;
    c.c = {0, 0, 0};
  } else {
    c.n = a->rows();
    c.c = a->re;
  }
  return c;
}

std::vector<const Arg*> pointers(const std::vector<Arg>& args) {
  std::vector<const Arg*> p;
  for (const Arg& a : args) p.push_back(&a);
  return p;
}

Arg matrix_arg(std::size_t m, std::size_t n, const std::vector<double>& values) {
  Arg a;
  a.dims = {static_cast<mwSize>(m), static_cast<mwSize>(n)};
  a.re = values;
  a.array = standalone::matrix(m, n, values);
  return a;
}

// A result that is a real double matrix of the dimensions.
void check_matrix(const mxArray* m, const std::vector<std::size_t>& dims, const std::string& what) {
  if (!m) broken(what + " missing");
  if (!mxIsDouble(m) || mxIsComplex(m) || mxIsSparse(m)) broken(what + " is no real double array");
  const std::size_t nd = mxGetNumberOfDimensions(m);
  const mwSize* d = mxGetDimensions(m);
  bool same = nd == dims.size();
  for (std::size_t k = 0; same && k < nd; ++k) same = static_cast<std::size_t>(d[k]) == dims[k];
  if (!same) {
    std::string got, want;
    for (std::size_t k = 0; k < nd; ++k) got += (k ? " x " : "") + std::to_string(d[k]);
    for (std::size_t k = 0; k < dims.size(); ++k)
      want += (k ? " x " : "") + std::to_string(dims[k]);
    broken(what + " is " + got + ", not " + want);
  }
}

// --- vemba_txlaw.

struct TxLaw {
  Centres c;
  int law = kFocus;
  const Arg* par = nullptr;
  std::size_t transmits = 0;
  double cp = 0;
  const double* apod = nullptr;
};

Judged judge_txlaw(const Input& x, TxLaw& t) {
  Judged j;
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  if (a.size() != 4 && a.size() != 5) return j.fail(p.in_msg);
  if (x.nlhs > p.max_out) return j.fail(p.out_msg);
  if (!a[0].full_double()) return j.fail(double_text(1));
  if (a[0].cols() != 3) return j.fail(kTxCentres);
  if (!all_finite(a[0].re)) return j.fail(kTxFinite);
  t.c.n = a[0].rows();
  t.c.c = a[0].re;
  const std::size_t n = t.c.n;
  if (!a[1].is_char()) return j.fail(string_text(2));
  t.law = option(a[1], kLaws, kLaws.size());
  if (t.law < 0) return j.fail(kUnknownLaw);
  const Arg& par = a[2];
  t.par = &par;
  if (!par.full_double()) return j.fail(double_text(3));
  const std::size_t rows = par.rows(), cols = par.cols();
  switch (t.law) {
    case kFocus:
    case kDiverging:
      if (cols != 3 || !all_finite(par.re)) return j.fail(kLawPoints);
      t.transmits = rows;
      break;
    case kPlane: {
      if ((cols != 1 && cols != 2) || !all_finite(par.re)) return j.fail(kLawAngles);
      t.transmits = rows;
      const double pi = 4 * std::atan(1.0);
      for (std::size_t k = 0; k < rows; ++k) {
        const double st = std::sin(par.re[k] * (pi / 180));
        const double sp = cols == 2 ? std::sin(par.re[rows + k] * (pi / 180)) : 0.0;
        if (!(st * st + sp * sp <= 1)) return j.fail(kLawSines);
      }
      break;
    }
    default:
      if (rows == 0 && cols == 0) {
        t.transmits = n;
      } else {
        bool valid = rows == 1 || cols == 1;
        for (double e : par.re)
          valid = valid && e >= 1 && e <= static_cast<double>(n) && e == std::floor(e);
        if (!valid) return j.fail(kLawNumbers);
        t.transmits = par.count();
      }
      break;
  }
  if (!a[3].full_double()) return j.fail(double_text(4));
  if (a[3].rows() != 1 || a[3].cols() != 1) return j.fail(kTxSpeed);
  t.cp = a[3].re[0];
  if (!positive_finite(t.cp)) return j.fail(kTxSpeed);
  if (a.size() == 5) {
    const Arg& w = a[4];
    if (!w.full_double()) return j.fail(double_text(5));
    if (w.count() != n || (w.rows() > 1 && w.cols() > 1) || !all_finite(w.re))
      return j.fail(kTxApod);
    t.apod = w.re.data();
  }
  if (t.law != kSingle) {
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) any = any || (t.apod ? t.apod[i] : 1.0) != 0;
    if (!any) return j.fail(kNoAperture);
  }
  return j;
}

// The delays and weights against the help text: a "single" transmit's delays 0 and its weights
// its element's alone, the others' weights APOD in every column and, on ordinary arguments,
// finite delays that are the formulas to rounding.
void check_txlaw(const Input& x, const TxLaw& t, const standalone::Call& c) {
  const std::size_t n = t.c.n, T = t.transmits;
  check_matrix(c.out[0].get(), {n, T}, "TAU");
  const double* tau = mxGetPr(c.out[0].get());
  const double* w = nullptr;
  if (x.nlhs >= 2) {
    check_matrix(c.out[1].get(), {n, T}, "W");
    w = mxGetPr(c.out[1].get());
  }
  const auto weight = [&](std::size_t i) { return t.apod ? t.apod[i] : 1.0; };
  const double zero = 0;
  if (t.law == kSingle) {
    for (std::size_t k = 0; k < T; ++k) {
      const std::size_t e = t.par->count() == 0 ? k : static_cast<std::size_t>(t.par->re[k]) - 1;
      for (std::size_t i = 0; i < n; ++i) {
        if (std::memcmp(&tau[k * n + i], &zero, sizeof zero) != 0)
          broken("a \"single\" delay is " + std::to_string(tau[k * n + i]) + ", not 0");
        if (!w) continue;
        const double expected = i == e ? weight(i) : 0.0;
        if (std::memcmp(&w[k * n + i], &expected, sizeof expected) != 0)
          broken("weight " + std::to_string(i) + " of \"single\" transmit " + std::to_string(k) +
                 " is " + std::to_string(w[k * n + i]) + ", not " + std::to_string(expected));
      }
    }
    return;
  }
  if (w)
    for (std::size_t k = 0; k < T; ++k)
      for (std::size_t i = 0; i < n; ++i) {
        const double expected = weight(i);
        if (std::memcmp(&w[k * n + i], &expected, sizeof expected) != 0)
          broken("weight " + std::to_string(i) + " of transmit " + std::to_string(k) + " is " +
                 std::to_string(w[k * n + i]) + ", not APOD's " + std::to_string(expected));
      }
  // Ordinary arguments: every value within 1e100, CP at least 1e-100.
  if (!within(t.c.c, 1e100) || !within(t.par->re, 1e100) || !(t.cp >= 1e-100)) return;
  if (t.apod && !within(std::vector<double>(t.apod, t.apod + n), 1e100)) return;
  double o[3] = {0, 0, 0};
  std::size_t k_in = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (weight(i) == 0) continue;
    o[0] += t.c.x(i), o[1] += t.c.y(i), o[2] += t.c.z(i);
    ++k_in;
  }
  for (double& v : o) v /= static_cast<double>(k_in);
  const double pi = 4 * std::atan(1.0);
  const double s = 1000 / t.cp;
  const std::vector<double>& par = t.par->re;
  for (std::size_t k = 0; k < T; ++k) {
    double q[3];
    if (t.law == kPlane) {
      const double st = std::sin(par[k] * (pi / 180));
      const double sp = t.par->cols() == 2 ? std::sin(par[T + k] * (pi / 180)) : 0.0;
      q[0] = st, q[1] = sp, q[2] = std::sqrt(1 - (st * st + sp * sp));
    } else {
      for (std::size_t d = 0; d < 3; ++d) q[d] = par[d * T + k];
    }
    const double qo = distance(q[0], q[1], q[2], o[0], o[1], o[2]);
    const double size = std::fabs(q[0]) + std::fabs(q[1]) + std::fabs(q[2]) + std::fabs(o[0]) +
                        std::fabs(o[1]) + std::fabs(o[2]);
    for (std::size_t i = 0; i < n; ++i) {
      const double got = tau[k * n + i];
      if (!std::isfinite(got))
        broken("delay " + std::to_string(i) + " of transmit " + std::to_string(k) +
               " is not finite");
      const double ci = std::fabs(t.c.x(i)) + std::fabs(t.c.y(i)) + std::fabs(t.c.z(i));
      double expected, scale;
      switch (t.law) {
        case kFocus: {
          const double qc = distance(q[0], q[1], q[2], t.c.x(i), t.c.y(i), t.c.z(i));
          expected = (qo - qc) * s;
          scale = (size + ci + qo + qc) * s;
          break;
        }
        case kPlane:
          expected =
              ((t.c.x(i) - o[0]) * q[0] + (t.c.y(i) - o[1]) * q[1] + (t.c.z(i) - o[2]) * q[2]) * s;
          scale = (ci + size) * s;
          break;
        default: {
          const double cq = distance(t.c.x(i), t.c.y(i), t.c.z(i), q[0], q[1], q[2]);
          expected = (cq - qo) * s;
          scale = (size + ci + qo + cq) * s;
          break;
        }
      }
      if (!(std::fabs(got - expected) <= 1e-12 * scale + 1e-300)) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "delay %zu of \"%s\" transmit %zu is %.17g, the help's formula %.17g", i,
                      kLaws[static_cast<std::size_t>(t.law)].c_str(), k, got, expected);
        broken(line);
      }
    }
  }
}

void run_txlaw(const Input& x) {
  TxLaw t;
  const Judged j = judge_txlaw(x, t);
  const Outcome o = run(x.plugin->name, x.nlhs, pointers(x.args));
  const standalone::Call& c = o.call;
  check_common(x, j.verdict(), c);
  check_own_text(*x.plugin, c);
  if (!c.console.empty()) broken("vemba_txlaw printed \"" + escaped(c.console) + "\"");
  if (!j.valid) return;
  if (c.failed) {
    // Too short to be interrupted: a valid call never fails.
    broken("valid arguments refused: \"" + escaped(c.error) + "\"");
  }
  check_txlaw(x, t, c);
}

// --- vemba_timewin.

struct TimeWin {
  int shape = kRect;
  double g[3] = {0, 0, 0};
  const Arg* c = nullptr;  // the centres, or none for the single element
  Centres centres;
  double dx = 0, dy = 0, dt = 0, cp = 0;
  Firing f;
};

Judged judge_timewin(const Input& x, TimeWin& w) {
  Judged j;
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  if (a.size() < 6 || a.size() > 8) return j.fail(p.in_msg);
  if (x.nlhs > p.max_out) return j.fail(p.out_msg);
  if (!a[0].full_double()) return j.fail(double_text(1));
  if (a[0].cols() != 3) return j.fail(kWinPoints);
  if (!a[1].is_char()) return j.fail(string_text(2));
  w.shape = option(a[1], kShapes, kShapes.size());
  if (w.shape < 0) return j.fail(kWinShape);
  if (!read_geometry(a[2], 3, w.shape, j, w.g)) return j;
  if (!a[3].full_double()) return j.fail(double_text(4));
  if (a[3].count() != 0) {
    if (a[3].cols() != 3) return j.fail(kWinCentres);
    w.c = &a[3];
  }
  w.centres = centres_of(w.c);
  if (!a[4].full_double()) return j.fail(double_text(5));
  if (!a[4].vector_of(3)) return j.fail(length_text(5, 3));
  w.dx = a[4].re[0], w.dy = a[4].re[1], w.dt = a[4].re[2];
  if (!(w.dx > 0 && w.dy > 0 && std::isfinite(w.dx) && std::isfinite(w.dy)))
    return j.fail(cells_text(5));
  if (!sampling_period(w.dt)) return j.fail(dt_text(5));
  if (!a[5].full_double()) return j.fail(double_text(6));
  if (a[5].rows() != 1 || a[5].cols() != 1) return j.fail(kWinSpeed);
  w.cp = a[5].re[0];
  if (!positive_finite(w.cp)) return j.fail(kWinSpeed);
  read_firing(a.size() > 6 ? &a[6] : nullptr, 7, a.size() > 7 ? &a[7] : nullptr, 8, w.centres.n, j,
              w.f);
  return j;
}

// Bounds on the arrivals' samples at the points: the largest |time| / DT and the widest span of
// a point's arrivals, from the points' distances to the element centres, the element's reach
// and the delays; finite when every bound is a number. Points that are not finite are left out
// when only the finite ones count.
struct WindowBounds {
  bool finite = true;
  double reach = 0, span = 0;
};

WindowBounds window_bounds(const Input& x, const TimeWin& w, bool finite_points = false) {
  WindowBounds b;
  const Arg& pts = x.args[0];
  const std::size_t no = pts.rows();
  const double s = 1000 / w.cp;
  for (std::size_t j = 0; j < no; ++j) {
    const double px = pts.re[j], py = pts.re[no + j], pz = pts.re[2 * no + j];
    if (finite_points && !(std::isfinite(px) && std::isfinite(py) && std::isfinite(pz))) continue;
    double lo = INFINITY, hi = -INFINITY;
    for (std::size_t i = 0; i < w.centres.n; ++i)
      for (std::size_t t = 0; t < w.f.transmits; ++t) {
        if (w.f.weight(i, t) == 0) continue;
        const double reach =
            element_reach(w.g, w.shape, w.dx, w.dy, w.centres.y(i), w.centres.z(i));
        const double d = distance(px, py, pz, w.centres.x(i), w.centres.y(i), w.centres.z(i));
        const double tau = w.f.delay(i, t);
        const double l = std::max(d - reach, 0.0) * s + tau, h = (d + reach) * s + tau;
        // The plug-ins square the distances: beyond 1e150 mm they may overflow.
        if (!std::isfinite(l) || !std::isfinite(h) || !(d + reach <= 1e150)) b.finite = false;
        lo = std::min(lo, l), hi = std::max(hi, h);
      }
    if (lo > hi) continue;  // no element fires
    b.reach = std::max({b.reach, std::fabs(lo) / w.dt, std::fabs(hi) / w.dt});
    b.span = std::max(b.span, (hi - lo) / w.dt);
  }
  if (!std::isfinite(b.reach) || !std::isfinite(b.span)) b.finite = false;
  return b;
}

// Whether the window may be refused: a bound is not finite or reaches 2^50 samples, or a span
// 2^30.
bool window_may_be_too_long(const Input& x, const TimeWin& w) {
  const WindowBounds b = window_bounds(x, w);
  return !b.finite || b.reach >= 0x1p50 || b.span >= 0x1p30;
}

// A sound element: positive sizes, a chord within the diameter, a cap within its sphere.
bool sound_element(int shape, const double* g) {
  switch (shape) {
    case kRect:
      return g[0] > 0 && g[1] > 0;
    case kCirc:
    case kLine:
      return g[0] > 0;
    case kSphereF:
    case kSphereD:
      return g[0] > 0 && g[1] >= g[0];
    default:
      return g[0] > 0 && g[1] > 0 && g[2] > 0 && g[1] <= 2 * g[2];
  }
}

const char* single_plugin(int shape) {
  static const char* const names[] = {"vembarect",     "vembacirc", "vembacylind_f",
                                      "vembacylind_d", "vembaline", "vembasphere_f",
                                      "vembasphere_d"};
  return names[shape];
}
const char* array_plugin(int shape) {
  static const char* const names[] = {"vemba_arr_rect", "vemba_arr_circ", "vemba_arr_cylind_f",
                                      "vemba_arr_cylind_d"};
  return names[shape];
}

// A SIR call of the window check: refused arguments (the plug-in's own tests) and interrupts say
// nothing; a stop, an out-of-bounds sample, is a finding.
void window_holds(const std::string& name, const std::vector<const Arg*>& args,
                  const std::string& what) {
  const Outcome o = run(name, 1, args);
  const standalone::Call& c = o.call;
  if (!c.failed || !c.error.empty()) return;
  broken("vemba_timewin's window misses an arrival: " + name + " (" + what + ") stopped with \"" +
         escaped(c.console) + "\"");
}

// The window on up to 3 finite points against the SIR plug-in of the shape, fired as the
// window's delays and weights say: at the stop level no cell falls out of it.
void check_window_sirs(const Input& x, const TimeWin& w, const mxArray* delay, std::int64_t nt,
                       const char* model) {
  const Arg& pts = x.args[0];
  const std::size_t no = pts.rows();
  std::vector<std::size_t> chosen;
  for (std::size_t j = 0; j < no && chosen.size() < 3; ++j)
    if (std::isfinite(pts.re[j]) && std::isfinite(pts.re[no + j]) &&
        std::isfinite(pts.re[2 * no + j]))
      chosen.push_back(j);
  const std::size_t m = chosen.size();
  if (m == 0 || nt == 0) return;
  const double* d = mxGetPr(delay);
  std::vector<double> p(3 * m), dl(m);
  for (std::size_t k = 0; k < m; ++k) {
    for (std::size_t c = 0; c < 3; ++c) p[c * m + k] = pts.re[c * no + chosen[k]];
    dl[k] = d[chosen[k]];
    if (!std::isfinite(dl[k])) return;  // DT near the largest double
  }
  const Arg sampling = matrix_arg(1, 4, {w.dx, w.dy, w.dt, static_cast<double>(nt)});
  const Arg material = matrix_arg(1, 3, {1, w.cp, 0});
  const Arg stop = text_arg("stop");
  const std::size_t k_geom = static_cast<std::size_t>(shape_values(w.shape));
  const Arg geometry = matrix_arg(1, k_geom, std::vector<double>(w.g, w.g + k_geom));
  const std::string tag = std::string("cell model ") + model;
  const bool array = w.c && w.shape <= kCylindD;
  for (std::size_t t = 0; t < w.f.transmits; ++t) {
    if (array) {
      // The elements that fire, with their delays as "ud" focusing.
      std::vector<double> c, tau;
      std::vector<std::size_t> in;
      for (std::size_t i = 0; i < w.centres.n; ++i)
        if (w.f.weight(i, t) != 0) in.push_back(i);
      if (in.empty()) continue;
      c.resize(3 * in.size());
      for (std::size_t k = 0; k < in.size(); ++k) {
        c[k] = w.centres.x(in[k]);
        c[in.size() + k] = w.centres.y(in[k]);
        c[2 * in.size() + k] = w.centres.z(in[k]);
        tau.push_back(w.f.delay(in[k], t));
      }
      const Arg points = matrix_arg(m, 3, p), delays = matrix_arg(m, 1, dl);
      const Arg centres = matrix_arg(in.size(), 3, c), ud = text_arg("ud"), off = text_arg("off");
      const Arg focus = matrix_arg(1, in.size(), tau), angles = matrix_arg(1, 2, {0, 0});
      const Arg none = scalar_arg(0);
      window_holds(array_plugin(w.shape),
                   {&points, &geometry, &centres, &sampling, &delays, &material, &ud, &focus, &off,
                    &angles, &off, &none, &none, &stop},
                   tag + ", transmit " + std::to_string(t));
      continue;
    }
    // Each element that fires alone, the points moved by its centre, its delay taken from DELAY.
    for (std::size_t i = 0; i < w.centres.n; ++i) {
      if (w.f.weight(i, t) == 0) continue;
      std::vector<double> q(p), e(dl);
      for (std::size_t k = 0; k < m; ++k) {
        q[k] -= w.centres.x(i);
        q[m + k] -= w.centres.y(i);
        q[2 * m + k] -= w.centres.z(i);
        e[k] -= w.f.delay(i, t);
      }
      const Arg points = matrix_arg(m, 3, q), delays = matrix_arg(m, 1, e);
      window_holds(single_plugin(w.shape),
                   {&points, &geometry, &sampling, &delays, &material, &stop},
                   tag + ", element " + std::to_string(i) + ", transmit " + std::to_string(t));
    }
  }
}

void run_timewin(const Input& x) {
  TimeWin w;
  const Judged j = judge_timewin(x, w);
  const Outcome o = run(x.plugin->name, x.nlhs, pointers(x.args));
  const standalone::Call& c = o.call;
  check_common(x, j.verdict(), c);
  check_own_text(*x.plugin, c);
  if (!c.console.empty()) broken("vemba_timewin printed \"" + escaped(c.console) + "\"");
  if (!j.valid) return;
  if (c.failed) {
    if (c.error == kCtrlC) return;
    if (c.error == kWinTooLong && window_may_be_too_long(x, w)) return;
    broken("valid arguments refused: \"" + escaped(c.error) + "\"");
  }
  const std::size_t no = x.args[0].rows();
  check_matrix(c.out[0].get(), {no, 1}, "DELAY");
  const double* d = mxGetPr(c.out[0].get());
  // A whole number of samples, finite where the times and DT are within 1e300 us (a window of
  // DT near the largest double may start at -Inf).
  const WindowBounds bounds = window_bounds(x, w);
  const bool finite = bounds.finite && w.dt <= 1e300 && bounds.reach * w.dt <= 1e300;
  for (std::size_t k = 0; k < no; ++k) {
    const double r = d[k] / w.dt;
    if (!std::isfinite(d[k]) && !finite) continue;
    if (!std::isfinite(d[k]) ||
        !(std::fabs(r - std::nearbyint(r)) <= 1e-9 * std::max(1.0, std::fabs(r))))
      broken("DELAY " + std::to_string(k) + " = " + std::to_string(d[k]) +
             " us is no whole number of DT = " + std::to_string(w.dt));
  }
  if (x.nlhs < 2) return;
  check_matrix(c.out[1].get(), {1, 1}, "NT");
  const double nt = mxGetPr(c.out[1].get())[0];
  if (!(nt >= 0 && nt <= 2147483647.0 && nt == std::floor(nt)))
    broken("NT = " + std::to_string(nt) + " is no sample count");
  if (no == 0 && nt != 0) broken("NT = " + std::to_string(nt) + " without points");
  if (x.nlhs >= 3) {
    // Each point's own count: NT is the largest of them.
    check_matrix(c.out[2].get(), {no, 1}, "NTS");
    const double* n = mxGetPr(c.out[2].get());
    double most = 0;
    for (std::size_t k = 0; k < no; ++k) {
      if (!(n[k] >= 0 && n[k] == std::floor(n[k])))
        broken("NTS " + std::to_string(k) + " = " + std::to_string(n[k]) + " is no sample count");
      most = std::max(most, n[k]);
    }
    if (most != nt) broken("NT is not the largest of NTS");
  }
  // The SIRs of a sound element, lossless, of up to 2^18 cells over their calls and 2^22 samples,
  // with every arrival finite and within 2^36 samples (an element of a centre or a delay that
  // is not a number has no arrivals in the window, and none in the SIR plug-ins' bounds).
  if (!sound_element(w.shape, w.g) || !all_finite(w.centres.c)) return;
  const WindowBounds near = window_bounds(x, w, true);
  if (!near.finite || !(near.reach <= 0x1p36)) return;
  double firing = 0;
  for (std::size_t i = 0; i < w.centres.n; ++i)
    for (std::size_t t = 0; t < w.f.transmits; ++t) firing += w.f.weight(i, t) != 0;
  const double cells = element_cells(w.shape, w.g, w.dx, w.dy) * firing * std::min<double>(no, 3);
  if (!(cells <= 262144) || !(nt * std::min<double>(no, 3) <= kTwinColumns)) return;
  const std::int64_t count = static_cast<std::int64_t>(nt);
  check_window_sirs(x, w, c.out[0].get(), count, "point");
  under_cell_model("footprint",
                   [&] { check_window_sirs(x, w, c.out[0].get(), count, "footprint"); });
}

// --- vemba_pressure.

struct Pressure {
  bool two_way = false;
  std::size_t nt = 0, h_cols = 0, nv = 0, no = 0, ntrx = 0, rx_cols = 0;
  double dt = 0, rho = 0, cp = 0;
};

Judged judge_pressure(const Input& x, Pressure& q) {
  Judged j;
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  if (a.size() != 4 && a.size() != 5) return j.fail(p.in_msg);
  if (x.nlhs > p.max_out) return j.fail(p.out_msg);
  q.two_way = a.size() == 5;
  if (!a[0].full_double()) return j.fail(double_text(1));
  q.nt = a[0].rows(), q.h_cols = a[0].cols();
  if (!a[1].full_double()) return j.fail(double_text(2));
  if (a[1].rows() > 1 && a[1].cols() > 1) return j.fail(kPressureVector);
  q.nv = a[1].count();
  const int k = q.two_way ? 3 : 2;
  if (!a[2].full_double()) return j.fail(double_text(3));
  if (!a[2].vector_of(static_cast<std::size_t>(k))) return j.fail(length_text(3, k));
  q.dt = a[2].re[0], q.rho = a[2].re[1];
  if (!sampling_period(q.dt)) return j.fail(dt_text(3));
  if (!positive_finite(q.rho)) return j.fail(kPressureRho);
  if (q.two_way) {
    q.cp = a[2].re[2];
    if (!positive_finite(q.cp)) return j.fail(kPressureCp);
  }
  q.no = q.two_way && q.h_cols == 1 ? a[4].cols() : q.h_cols;
  const Arg& d = a[3];
  if (!d.full_double()) return j.fail(double_text(4));
  const std::size_t nd = d.count();
  if (!(nd == 1 || (nd == q.no && (d.rows() <= 1 || d.cols() <= 1)))) return j.fail(kPressureDelay);
  if (q.two_way) {
    if (!a[4].full_double()) return j.fail(double_text(5));
    q.ntrx = a[4].rows(), q.rx_cols = a[4].cols();
    if (q.rx_cols != 1 && q.rx_cols != q.h_cols && q.h_cols != 1) return j.fail(kPressureRx);
  }
  return j;
}

// y = a * b (the full convolution), and the same of their magnitudes.
void convolve(const std::vector<double>& a, const std::vector<double>& b, std::vector<double>& y,
              std::vector<double>& size) {
  y.assign(a.empty() || b.empty() ? 0 : a.size() + b.size() - 1, 0.0);
  size.assign(y.size(), 0.0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t k = 0; k < b.size(); ++k) {
      y[i + k] += a[i] * b[k];
      size[i + k] += std::fabs(a[i]) * std::fabs(b[k]);
    }
}

// Every column against the direct double loops of the help text, to rounding, where its inputs
// are finite and their sizes at most 1e300. The stencil is scaled first, as the plug-in forms it
// (a stencil of subnormal values rounds to their grid, which the scale would magnify), and the
// sums may differ by their order and by a step of the subnormal grid in each product.
void check_pressure_values(const Input& x, const Pressure& q, const mxArray* out) {
  const std::vector<Arg>& a = x.args;
  const std::vector<double>& v = a[1].re;
  if (!all_finite(v)) return;
  const auto at = [&](std::int64_t k) {
    return k >= 0 && k < static_cast<std::int64_t>(q.nv) ? v[static_cast<std::size_t>(k)] : 0.0;
  };
  // The stencil: RHO * Dv_k, Dv_k = (v_(k+1) - v_(k-1)) / 2 for k = -1 .. NV, formed as
  // (v_(k+1) - v_(k-1)) * (RHO / 2); or RHO / (2 CP^2) / (DT * 1e-6) * D3v_k,
  // D3v_k = (v_(k+2) - 2 v_(k+1) + 2 v_(k-1) - v_(k-2)) / 2 for k = -2 .. NV + 1.
  std::vector<double> s;
  const std::int64_t nv = static_cast<std::int64_t>(q.nv);
  if (!q.two_way) {
    const double half_rho = q.rho * 0.5;
    for (std::int64_t k = -1; k <= nv; ++k) s.push_back((at(k + 1) - at(k - 1)) * half_rho);
  } else {
    const double scale = q.rho / (2 * q.cp * q.cp) / (q.dt * 1e-6);
    for (std::int64_t k = -2; k <= nv + 1; ++k)
      s.push_back((at(k + 2) - 2 * at(k + 1) + 2 * at(k - 1) - at(k - 2)) / 2 * scale);
  }
  // No value is modelled where the scaled stencil or its first convolution may overflow.
  for (double e : s)
    if (!(std::fabs(e) <= 1e300)) return;
  const std::size_t rows = mxGetM(out);
  const double* got = mxGetPr(out);
  const double terms = static_cast<double>(s.size() + q.nt + q.ntrx + 4);
  const double grid = terms * terms * 0x1p-1074;
  for (std::size_t i = 0; i < q.no; ++i) {
    const std::size_t hc = q.h_cols == 1 ? 0 : i;
    const std::vector<double> h(a[0].re.begin() + static_cast<std::ptrdiff_t>(hc * q.nt),
                                a[0].re.begin() + static_cast<std::ptrdiff_t>((hc + 1) * q.nt));
    if (!all_finite(h)) continue;
    std::vector<double> y, size;
    convolve(s, h, y, size);
    double spread = 1;  // what a step of the grid in the first products may grow to
    if (q.two_way) {
      const std::size_t rc = q.rx_cols == 1 ? 0 : i;
      const std::vector<double> r(a[4].re.begin() + static_cast<std::ptrdiff_t>(rc * q.ntrx),
                                  a[4].re.begin() + static_cast<std::ptrdiff_t>((rc + 1) * q.ntrx));
      if (!all_finite(r)) continue;
      if (!std::all_of(size.begin(), size.end(), [](double e) { return e <= 1e300; })) continue;
      std::vector<double> y2, size2, unused, rabs(r);
      convolve(y, r, y2, unused);
      for (double& e : rabs) {
        e = std::fabs(e);
        spread += e;
      }
      convolve(size, rabs, size2, unused);
      y = y2, size = size2;
    }
    if (y.size() != rows) broken("the model's column has another length");
    for (std::size_t m = 0; m < rows; ++m) {
      if (!(size[m] <= 1e300)) continue;
      const double g = got[i * rows + m];
      if (!(std::fabs(g - y[m]) <= 1e-12 * size[m] + grid * spread)) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "sample %zu of column %zu is %.17g, the direct loop gives %.17g", m, i, g,
                      y[m]);
        broken(line);
      }
    }
  }
}

void run_pressure(const Input& x) {
  Pressure q;
  const Judged j = judge_pressure(x, q);
  // Bounded to 2^26 products, and the model to 2^22.
  double products = 0;
  if (j.valid) {
    const double nv = static_cast<double>(q.nv), nt = static_cast<double>(q.nt);
    products = q.two_way ? static_cast<double>(q.no) *
                               ((nv + 4) * nt + (nv + nt + 3) * static_cast<double>(q.ntrx))
                         : static_cast<double>(q.no) * (nv + 2) * nt;
    if (products > 67108864) return;
  }
  const Outcome o = run(x.plugin->name, x.nlhs, pointers(x.args));
  const standalone::Call& c = o.call;
  check_common(x, j.verdict(), c);
  check_own_text(*x.plugin, c);
  if (!c.console.empty()) broken("vemba_pressure printed \"" + escaped(c.console) + "\"");
  if (!j.valid) return;
  if (c.failed) {
    if (c.error == kCtrlC) return;
    broken("valid arguments refused: \"" + escaped(c.error) + "\"");
  }
  const std::size_t rows = q.two_way ? q.nv + q.nt + q.ntrx + 2 : q.nt + q.nv + 1;
  check_matrix(c.out[0].get(), {rows, q.no}, "P");
  if (x.nlhs >= 2) {
    const Arg& d = x.args[3];
    check_matrix(c.out[1].get(), {d.rows(), d.cols()}, "T0");
    const double* t0 = mxGetPr(c.out[1].get());
    const double shift = q.two_way ? 2 * q.dt : q.dt;
    for (std::size_t k = 0; k < d.count(); ++k) {
      const double expected = d.re[k] - shift;
      if (!same_bits_or_nan(t0[k], expected))
        broken("T0 " + std::to_string(k) + " is " + std::to_string(t0[k]) + ", not DELAY - " +
               (q.two_way ? "2 DT" : "DT"));
    }
  }
  const bool empty = q.nt == 0 || q.nv == 0 || (q.two_way && q.ntrx == 0);
  const double* p = mxGetPr(c.out[0].get());
  const double zero = 0;
  if (empty) {
    for (std::size_t k = 0; k < rows * q.no; ++k)
      if (std::memcmp(&p[k], &zero, sizeof zero) != 0)
        broken("sample " + std::to_string(k) + " is " + std::to_string(p[k]) +
               " without samples to convolve");
    return;
  }
  if (products <= 4194304) check_pressure_values(x, q, c.out[0].get());
}

// --- vemba_pulse_echo and vemba_pulse_echo_p.

struct Array {
  int shape = kRect;
  double g[3] = {0, 0, 0};
  Centres c;
};

struct PulseEcho {
  std::size_t ns = 0;
  const double* s = nullptr;
  const double* a = nullptr;  // amplitudes, or none for 1
  Array tx, rx;
  Firing f;
  double dx = 0, dy = 0, dt = 0;
  double v = 1, cp = 0, alpha = 0, rho = 1000;
  const Arg* wavelet = nullptr;
  bool window = false;
  double t0 = 0;
  std::int64_t nt = 0;
  bool pressure = false;
  double amplitude(std::size_t k) const { return a ? a[k] : 1.0; }
  double sx(std::size_t k) const { return s[k]; }
  double sy(std::size_t k) const { return s[ns + k]; }
  double sz(std::size_t k) const { return s[2 * ns + k]; }
};

// The most cells along an extent of an array's elements, counted from the origin as the array
// plug-ins count them (NaN when a step would never advance).
double most_cells(const Array& ar, double dx, double dy) {
  double most = 0;
  const auto along = [](double extent, double step) { return extent > 0 ? extent / step : 0; };
  for (std::size_t i = 0; i < ar.c.n; ++i) {
    const double cx = std::fabs(ar.c.x(i)), cy = std::fabs(ar.c.y(i));
    double m;
    switch (ar.shape) {
      case kRect:
        m = std::max(along(2 * (cx + ar.g[0] / 2), dx), along(2 * (cy + ar.g[1] / 2), dy));
        break;
      case kCirc:
        m = std::max(along(2 * (cx + ar.g[0]), dx), along(2 * (cy + ar.g[0]), dy));
        break;
      default: {
        const Arc c = arc_of(ar.g[1], ar.g[2], dy);
        if (c.dphi == 0) return INFINITY;
        m = std::max(along(2 * (cx + ar.g[0] / 2), dx), along(2 * c.phimax, c.dphi));
        break;
      }
    }
    if (std::isnan(m)) return NAN;
    most = std::max(most, m);
  }
  return most;
}

Judged judge_pulse_echo(const Input& x, PulseEcho& e) {
  Judged j;
  const Plugin& p = *x.plugin;
  const std::vector<Arg>& a = x.args;
  const bool threaded = p.threaded();
  const std::size_t fewest = threaded ? 14 : 13;
  if (a.size() < fewest || a.size() > fewest + 2) return j.fail(p.in_msg);
  if (x.nlhs > p.max_out) return j.fail(p.out_msg);
  if (!a[0].full_double()) return j.fail(double_text(1));
  if (a[0].cols() != 3) return j.fail(kEchoScatterers);
  e.ns = a[0].rows();
  e.s = a[0].re.data();
  if (!a[1].full_double()) return j.fail(double_text(2));
  if (a[1].count() != 0) {
    if (a[1].count() != e.ns || (a[1].rows() != 1 && a[1].cols() != 1))
      return j.fail(kEchoAmplitudes);
    e.a = a[1].re.data();
  }
  if (!a[2].is_char()) return j.fail(string_text(3));
  e.tx.shape = option(a[2], kShapes, 4);
  if (e.tx.shape < 0) return j.fail(kEchoShape);
  if (!read_geometry(a[3], 4, e.tx.shape, j, e.tx.g)) return j;
  if (!a[4].full_double()) return j.fail(double_text(5));
  if (a[4].cols() != 3) return j.fail(kEchoTxCentres);
  e.tx.c.n = a[4].rows();
  e.tx.c.c = a[4].re;
  if (!read_firing(&a[5], 6, &a[6], 7, e.tx.c.n, j, e.f)) return j;
  e.rx = e.tx;
  if (a[7].count() != 0) {
    if (!a[7].is_char()) return j.fail(string_text(8));
    e.rx.shape = option(a[7], kShapes, 4);
    if (e.rx.shape < 0) return j.fail(kEchoShape);
  }
  if (a[8].count() != 0) {
    if (!read_geometry(a[8], 9, e.rx.shape, j, e.rx.g)) return j;
  } else if (shape_values(e.rx.shape) != shape_values(e.tx.shape)) {
    if (!a[8].full_double()) return j.fail(double_text(9));
    return j.fail(length_text(9, shape_values(e.rx.shape)));
  }
  if (a[9].count() != 0) {
    if (!a[9].full_double()) return j.fail(double_text(10));
    if (a[9].cols() != 3) return j.fail(kEchoRxCentres);
    e.rx.c.n = a[9].rows();
    e.rx.c.c = a[9].re;
  }
  if (!a[10].full_double()) return j.fail(double_text(11));
  if (!a[10].vector_of(3)) return j.fail(kEchoCellsLength);
  e.dx = a[10].re[0], e.dy = a[10].re[1], e.dt = a[10].re[2];
  if (!(e.dx > 0 && e.dy > 0 && std::isfinite(e.dx) && std::isfinite(e.dy)))
    return j.fail(cells_text(11));
  if (!sampling_period(e.dt)) return j.fail(dt_text(11));
  if (!(e.dt <= 1e300)) return j.fail(kEchoDtLarge);
  // About 2^50 cells along an extent or more are refused; near that bound either outcome is
  // fine, and so are the cylinders of a negative chord or radius.
  for (const Array* ar : {&e.tx, &e.rx}) {
    const double most = most_cells(*ar, e.dx, e.dy);
    if (cylinder(ar->shape) && (ar->g[1] < 0 || ar->g[2] <= 0)) j.unsure = true;
    if (most > 0x1p52) return j.fail(kEchoTooFine);
    if (!(most <= 0x1p48)) j.unsure = true;
  }
  const Arg& m = a[11];
  if (!m.full_double()) return j.fail(double_text(12));
  if ((m.count() != 3 && m.count() != 4) || (m.rows() != 1 && m.cols() != 1))
    return j.fail(kEchoMediumLength);
  e.v = m.re[0], e.cp = m.re[1], e.alpha = m.re[2];
  if (m.count() == 4) e.rho = m.re[3];
  if (!(e.alpha >= 0 && e.alpha <= 1e6)) return j.fail(kEchoAlpha);
  if (!(e.cp > 0 && std::isfinite(e.cp) && e.rho > 0 && std::isfinite(e.rho)))
    return j.fail(kEchoSpeed);
  const Arg& w = a[12];
  if (!w.full_double()) return j.fail(double_text(13));
  if (w.count() == 0 || (w.rows() != 1 && w.cols() != 1)) return j.fail(kEchoWavelet);
  e.wavelet = &w;
  std::size_t wp = 14;  // WINDOW's position
  if (threaded) {
    const Arg& c = a[13];
    if (!c.full_double()) return j.fail(double_text(14));
    if (c.rows() != 1 || c.cols() != 1) return j.fail("Argument 14 must be a scalar!");
    if (!std::isfinite(c.re[0]) || std::trunc(c.re[0]) < 1)
      return j.fail("Argument 14 must be larger or equal to 1 (min number of CPUs)!");
    wp = 15;
  }
  if (a.size() >= wp) {
    const Arg& win = a[wp - 1];
    if (!win.full_double()) return j.fail(double_text(wp));
    const std::string msg = argument(wp) + " must be empty or a vector of length 2!";
    if (win.count() != 0) {
      if (!win.vector_of(2) || !std::isfinite(win.re[0]) ||
          !(win.re[1] >= 0 && win.re[1] < 2147483648.0))
        return j.fail(msg);
      e.window = true;
      e.t0 = win.re[0];
      e.nt = static_cast<std::int64_t>(std::trunc(win.re[1]));
    }
  }
  if (a.size() > wp) {
    if (!a[wp].is_char()) return j.fail(string_text(wp + 1));
    const int k = option(a[wp], kUnits, kUnits.size());
    if (k < 0) return j.fail(kEchoUnits);
    e.pressure = k == 1;
  }
  return j;
}

// Bounds on what a call computes, from the element centres, their reach and the delays: every
// arrival of a scatterer from a transmitting element (fired) or at a receiving one lies within
// its distance to the centre, less or more the reach, over CP, plus the delay. Arrivals that are
// not finite take no work (none is made of NaN, and an infinite one ends the call at once).
struct EchoBounds {
  bool finite = true;      // every arrival's bounds are finite numbers
  double span_lo = 0;      // a lower bound on the echoes' span, samples
  double span_hi = 0;      // an upper bound on it
  double reach = 0;        // the largest |time - origin| / DT an arrival may have
  double far = 0;          // the least |time - origin| / DT a transmit's first arrival must have
  double cells = 0;        // cell visits over the scatterers, transmits and elements
  double products = 0;     // convolution products (or transform samples)
  double rf = 0;           // RF's samples
  double near = INFINITY;  // the smallest distance of a scatterer to an element's reach
};

EchoBounds echo_bounds(const PulseEcho& e) {
  EchoBounds b;
  const double s = 1000 / e.cp;
  const bool spectral = e.alpha != 0;
  const std::size_t T = e.f.transmits, N = e.tx.c.n, E = e.rx.c.n;
  const double nw = static_cast<double>(e.wavelet->count()) + (e.pressure ? 4 : 0);
  const double tx_cells = element_cells(e.tx.shape, e.tx.g, e.dx, e.dy);
  const double rx_cells = element_cells(e.rx.shape, e.rx.g, e.dx, e.dy);
  const double origin = e.window ? e.t0 : 0;  // the transmit windows' grid
  double q_lo = INFINITY, q_hi = -INFINITY;   // the earliest and the latest echo
  // Some scatterer's echoes begin by q_first_hi; some scatterer's end after q_last_lo.
  double q_first_hi = INFINITY, q_last_lo = -INFINITY;
  double tx_lo = INFINITY, tx_hi = -INFINITY, rx_lo = INFINITY, rx_hi = -INFINITY;
  double tx_long = 0, rx_long = 0, active = 0, cells = 0, most = 0;
  double fired = 0;         // transmitting elements that fire, over the transmits
  double tau_lo = INFINITY;  // their earliest delay
  for (std::size_t t = 0; t < T; ++t)
    for (std::size_t i = 0; i < N; ++i)
      if (e.f.weight(i, t) != 0) {
        ++fired;
        tau_lo = std::min(tau_lo, e.f.delay(i, t));
      }
  for (std::size_t k = 0; k < e.ns; ++k) {
    if (!spectral && e.amplitude(k) == 0) continue;
    const double x = e.sx(k), y = e.sy(k), z = e.sz(k);
    // The transmit arrivals: their bounds, the earliest bound of a last one and the latest of a
    // first one.
    double a_lo = INFINITY, a_hi = -INFINITY, a_first = INFINITY, a_last = -INFINITY;
    double longest = 0;
    for (std::size_t t = 0; t < T; ++t) {
      double lo = INFINITY, hi = -INFINITY, first_hi = INFINITY;
      for (std::size_t i = 0; i < N; ++i) {
        if (e.f.weight(i, t) == 0) continue;
        const double reach =
            element_reach(e.tx.g, e.tx.shape, e.dx, e.dy, e.tx.c.y(i), e.tx.c.z(i));
        const double d = distance(x, y, z, e.tx.c.x(i), e.tx.c.y(i), e.tx.c.z(i));
        const double tau = e.f.delay(i, t);
        const double l = std::max(d - reach, 0.0) * s + tau, h = (d + reach) * s + tau;
        // The plug-in squares the distances: beyond 1e150 mm they may overflow.
        if (!std::isfinite(l) || !std::isfinite(h) || !(d + reach <= 1e150)) {
          b.finite = false;
          continue;
        }
        b.near = std::min(b.near, d - reach);
        lo = std::min(lo, l), hi = std::max(hi, h), first_hi = std::min(first_hi, h);
        a_last = std::max(a_last, l);
      }
      if (lo > hi) continue;
      b.far = std::max({b.far, (lo - origin) / e.dt, (origin - first_hi) / e.dt});
      a_lo = std::min(a_lo, lo), a_hi = std::max(a_hi, hi), a_first = std::min(a_first, first_hi);
      longest = std::max(longest, (hi - lo) / e.dt + 6);
    }
    if (a_lo > a_hi) continue;  // no transmit reaches it
    double r_lo = INFINITY, r_hi = -INFINITY, r_first = INFINITY, r_last = -INFINITY;
    for (std::size_t i = 0; i < E; ++i) {
      const double reach = element_reach(e.rx.g, e.rx.shape, e.dx, e.dy, e.rx.c.y(i), e.rx.c.z(i));
      const double d = distance(x, y, z, e.rx.c.x(i), e.rx.c.y(i), e.rx.c.z(i));
      const double l = std::max(d - reach, 0.0) * s, h = (d + reach) * s;
      if (!std::isfinite(l) || !std::isfinite(h) || !(d + reach <= 1e150)) {
        b.finite = false;
        continue;
      }
      b.near = std::min(b.near, d - reach);
      r_lo = std::min(r_lo, l), r_hi = std::max(r_hi, h);
      r_first = std::min(r_first, h), r_last = std::max(r_last, l);
      rx_long = std::max(rx_long, 2 * reach * s / e.dt + 6);
      most = std::max({most, std::fabs(h) / e.dt, std::fabs(l) / e.dt});
    }
    if (r_lo > r_hi) continue;
    ++active;
    tx_long = std::max(tx_long, longest);
    tx_lo = std::min(tx_lo, a_lo), tx_hi = std::max(tx_hi, a_hi);
    rx_lo = std::min(rx_lo, r_lo), rx_hi = std::max(rx_hi, r_hi);
    q_lo = std::min(q_lo, a_lo + r_lo), q_hi = std::max(q_hi, a_hi + r_hi);
    q_first_hi = std::min(q_first_hi, a_first + r_first);
    q_last_lo = std::max(q_last_lo, a_last + r_last);
    most = std::max({most, std::fabs(a_lo - origin) / e.dt, std::fabs(a_hi - origin) / e.dt});
    cells += fired * tx_cells + static_cast<double>(E) * rx_cells;
  }
  const double cols = static_cast<double>(E * T);
  b.reach = most;
  if (active == 0) {
    b.rf = e.window ? static_cast<double>(e.nt) * cols : 0;
    return b;
  }
  if (spectral) {
    tx_long = (tx_hi - tx_lo) / e.dt + 6;
    rx_long = (rx_hi - rx_lo) / e.dt + 6;
    // Each attenuated window is widened by 36 attenuation times of its longest path, at most
    // 2 x 65536 samples.
    const double per_us = e.alpha / 86860 * e.cp / e.dt;
    tx_long += std::min(131072.0, 36 * per_us * std::fabs(tx_hi - tau_lo) + 2);
    rx_long += std::min(131072.0, 36 * per_us * std::fabs(rx_hi) + 2);
  }
  b.span_hi = (q_hi - q_lo) / e.dt + 12;
  b.span_lo = (q_last_lo - q_first_hi) / e.dt - 12;
  // An attenuated cell adds a pulse: counted as a cell for every 64 samples of its window.
  b.cells = cells * (spectral ? std::max(tx_long, rx_long) / 64 + 1 : 1);
  if (spectral) {
    const double n_fft = tx_long + rx_long + nw;
    b.products = active * static_cast<double>(T + E) * n_fft * 20 + active * cols * n_fft +
                 cols * n_fft * 20;
  } else {
    b.products = active * cols * tx_long * rx_long + cols * b.span_hi * nw;
  }
  b.rf = (e.window ? static_cast<double>(e.nt) : b.span_hi + nw) * cols;
  return b;
}

// Ordinary arguments, on which RF holds no NaN: every value within 1e6 (the cells and DT of a
// fair size, the sound speed at least 1 m/s), and the scatterers off the elements.
bool ordinary(const Input& x, const PulseEcho& e, const EchoBounds& b) {
  for (std::size_t k : {0, 1, 4, 5, 6, 9, 12})
    if (!within(x.args[k].re, 1e6)) return false;
  if (e.window && !(std::fabs(e.t0) <= 1e6)) return false;
  return b.finite && std::fabs(e.v) <= 1e6 && e.cp >= 1 && e.cp <= 1e6 && e.rho <= 1e6 &&
         e.dx >= 1e-6 && e.dy >= 1e-6 && e.dx <= 1e3 && e.dy <= 1e3 && e.dt >= 1e-6 &&
         e.dt <= 1e6 && b.near > 1e-3 && within(std::vector<double>(e.tx.g, e.tx.g + 3), 1e6) &&
         within(std::vector<double>(e.rx.g, e.rx.g + 3), 1e6);
}

// T0 is finite where the echoes' times and DT are within 1e300 us.
bool finite_t0(const PulseEcho& e, const EchoBounds& b) {
  return b.finite && e.dt <= 1e300 && b.reach * e.dt <= 1e300;
}

// The arguments of the twin (or the same entry) on cpus threads: the CPU count dropped or put in
// at position 14.
std::vector<const Arg*> twin_args(const Input& x, const Plugin& q, const Arg& cpus) {
  std::vector<const Arg*> args;
  const bool from_threaded = x.plugin->threaded();
  for (std::size_t k = 0; k < x.args.size(); ++k) {
    if (k == 13 && q.threaded()) args.push_back(&cpus);
    if (k == 13 && from_threaded) continue;
    args.push_back(&x.args[k]);
  }
  if (q.threaded() && x.args.size() == 13) args.push_back(&cpus);
  return args;
}

void check_pulse_echo_outputs(const Input& x, const PulseEcho& e, const standalone::Call& c,
                              bool nan_free, bool t0_finite) {
  const std::size_t E = e.rx.c.n, T = e.f.transmits;
  const mxArray* rf = c.out[0].get();
  if (!rf) broken("RF missing");
  const std::size_t rows = mxGetM(rf);
  if (e.window && static_cast<std::int64_t>(rows) != e.nt)
    broken("RF has " + std::to_string(rows) + " rows, the window " + std::to_string(e.nt));
  check_matrix(rf, T > 1 ? std::vector<std::size_t>{rows, E, T} : std::vector<std::size_t>{rows, E},
               "RF");
  if (x.nlhs >= 2) {
    check_matrix(c.out[1].get(), {1, 1}, "T0");
    const double t0 = mxGetPr(c.out[1].get())[0];
    if (e.window) {
      if (std::memcmp(&t0, &e.t0, sizeof t0) != 0)
        broken("T0 is " + std::to_string(t0) + ", the window's " + std::to_string(e.t0));
    } else {
      const double r = t0 / e.dt;
      if ((std::isfinite(t0) || t0_finite) &&
          (!std::isfinite(t0) ||
           !(std::fabs(r - std::nearbyint(r)) <= 1e-9 * std::max(1.0, std::fabs(r)))))
        broken("T0 = " + std::to_string(t0) + " us is no whole number of DT");
    }
  }
  if (!nan_free) return;
  const double* h = mxGetPr(rf);
  const std::size_t n = rows * E * T;
  for (std::size_t k = 0; k < n; ++k)
    if (std::isnan(h[k]))
      broken("RF sample " + std::to_string(k % std::max<std::size_t>(rows, 1)) + " of column " +
             std::to_string(k / std::max<std::size_t>(rows, 1)) + " is NaN on ordinary arguments");
}

// A call that did not give RF: an interrupt, the echoes' length when the bounds allow it, a
// thread the system refused; never the window fault.
bool pulse_echo_refused(const standalone::Call& c, const EchoBounds& b, const std::string& who) {
  if (!c.failed) return false;
  if (c.error == kEchoOutside) broken(who + ": \"" + std::string(kEchoOutside) + "\"");
  if (c.error == kCtrlC || c.error == kEchoThread) return true;
  if (c.error == kEchoTooLong && (!b.finite || b.reach >= 0x1p50 || b.span_hi >= 0x1p30))
    return true;
  broken(who + ": valid arguments refused: \"" + escaped(c.error) + "\"");
}

void run_pulse_echo(const Input& x) {
  PulseEcho e;
  const Judged j = judge_pulse_echo(x, e);
  EchoBounds b;
  if (j.valid) {
    b = echo_bounds(e);
    // Affordable, or refused for its length before any work.
    const bool certain_refusal = b.span_lo >= 0x1p32 || b.far >= 0x1p54;
    const bool affordable = b.cells <= 1048576 && b.products <= 16777216 && b.rf <= 4194304;
    if (!affordable && !certain_refusal) return;
  }
  const Outcome o = run(x.plugin->name, x.nlhs, pointers(x.args));
  const standalone::Call& c = o.call;
  check_common(x, j.verdict(), c);
  check_own_text(*x.plugin, c);
  if (!c.console.empty())
    broken(std::string(x.plugin->name) + " printed \"" + escaped(c.console) + "\"");
  if (!j.valid || (j.unsure && c.failed)) return;
  if (pulse_echo_refused(c, b, x.plugin->name)) return;
  check_pulse_echo_outputs(x, e, c, ordinary(x, e, b), finite_t0(e, b));
  // The twins: the same bits on other thread counts; and the footprint cell model, whose cells
  // the same windows hold.
  if (!x.twin || !(b.cells <= 262144) || !(b.products <= 4194304)) return;
  under_cell_model("footprint", [&] {
    const Outcome f = run(x.plugin->name, x.nlhs, pointers(x.args));
    const std::string who = std::string(x.plugin->name) + " under the footprint model";
    check_own_text(*x.plugin, f.call);
    if (!f.call.console.empty()) broken(who + " printed \"" + escaped(f.call.console) + "\"");
    if (pulse_echo_refused(f.call, b, who)) return;
    check_pulse_echo_outputs(x, e, f.call, ordinary(x, e, b), finite_t0(e, b));
    if (mxGetM(f.call.out[0].get()) != mxGetM(c.out[0].get()))
      broken(who + " gives RF of other rows");
    if (x.nlhs >= 2 &&
        !same_bits_or_nan(mxGetPr(f.call.out[1].get())[0], mxGetPr(c.out[1].get())[0]))
      broken(who + " gives another T0");
  });
  const Plugin& serial = plugin_named("vemba_pulse_echo");
  const Plugin& threaded = plugin_named("vemba_pulse_echo_p");
  std::vector<double> counts{x.twin_cpus};
  for (double n : {2.0, 5.0})
    if (std::find(counts.begin(), counts.end(), n) == counts.end() && counts.size() < 3)
      counts.push_back(n);
  std::vector<std::pair<const Plugin*, double>> runs;
  if (x.plugin->threaded()) runs.push_back({&serial, 0});
  for (double n : counts) runs.push_back({&threaded, n});
  for (const auto& r : runs) {
    if (r.second > kMaxThreads) continue;
    const Arg cpus = scalar_arg(r.second);
    const Outcome t = run(r.first->name, x.nlhs, twin_args(x, *r.first, cpus));
    const std::string who =
        std::string(r.first->name) +
        (r.first->threaded() ? " on " + std::to_string(r.second) + " threads" : "");
    check_own_text(*r.first, t.call);
    if (!t.call.console.empty()) broken(who + " printed \"" + escaped(t.call.console) + "\"");
    if (t.call.failed) {
      if (t.call.error == kCtrlC || t.call.error == kEchoThread) continue;
      broken(who + " fails with \"" + escaped(t.call.error) + "\" where " + x.plugin->name +
             " does not");
    }
    if (!same_outputs(c, t.call))
      broken(std::string(x.plugin->name) + " and " + who + " give different bits");
    const mxArray* p = c.out[0].get();
    const mxArray* q = t.call.out[0].get();
    if (mxGetNumberOfDimensions(p) != mxGetNumberOfDimensions(q))
      broken(who + " gives RF of other dimensions");
  }
}

}  // namespace

void run_echo(const Input& x) {
  switch (x.plugin->family) {
    case Family::TxLaw:
      run_txlaw(x);
      break;
    case Family::TimeWin:
      run_timewin(x);
      break;
    case Family::Pressure:
      run_pressure(x);
      break;
    default:
      run_pulse_echo(x);
      break;
  }
}

}  // namespace fuzz
