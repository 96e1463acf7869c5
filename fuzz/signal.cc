// The signal plug-ins mtconv, mtcopy, mtfftconv and mtsumfftconv: their entries of the table,
// their texts and the decoding of their own, what the fuzzer knows of the FFT plug-ins' state,
// and their judge, models and checks.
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
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fftw3.h>

#include "fuzz.h"
#include "standalone.h"

namespace fuzz {

// The texts of the signal plug-ins: their modes, wisdom (kExportedWisdom stands for the latest
// text an FFT plug-in exported), texts that pass the wisdom-format test and are no wisdom, and
// near misses of both.
const char kExportedWisdom[] = "\x01(the exported wisdom)";
const char kJunkWisdom[] = "(fftw_wisdom junk)";
const char kZeroWisdom[] = "(fftw-3.3.10 fftw_wisdom #x0 #x0 #x0 #x0\n)";
const std::vector<std::string> kSignalTexts{
    "=",   "+=", "-=", kExportedWisdom, kJunkWisdom, kZeroWisdom, "fftw_wisdom", "==", "+=x",
    " +=", "*=", "",   "(fftw_wisdom)", "+ ="};

std::vector<Entry> signal_entries() {
  return {
      // The signal plug-ins, appended after synfoc_p: argument counts and layouts of their own
      // (see the input layout in driver.cc), no error level and no twin of another name.
      {37,
       {"mtconv",
        nullptr,
        Family::Conv,
        {P::SigSignals, P::SigKernel, P::Cpus, P::SigTarget, P::SigText},
        1,
        "mtconv requires 3 to 5 input arguments!",
        "Too many output arguments for mtconv!",
        "",
        "",
        ""}},
      {38,
       {"mtcopy",
        nullptr,
        Family::Copy,
        {P::CopyDest, P::CopyRows, P::CopyCols, P::CopyBlock, P::Cpus},
        0,
        "mtcopy requires 5 input arguments!",
        "Too many output arguments for mtcopy, none required!",
        "",
        "",
        ""}},
      {39,
       {"mtfftconv",
        nullptr,
        Family::FftConv,
        {P::SigSignals, P::SigKernel, P::Cpus, P::SigTarget, P::SigText, P::SigText},
        2,
        "mtfftconv requires 3 to 6 input arguments!",
        "Too many output arguments for mtfftconv!",
        "",
        "",
        ""}},
      {40,
       {"mtsumfftconv",
        nullptr,
        Family::SumFftConv,
        {P::SigPages, P::SigPageKernels, P::Cpus, P::SigTarget, P::SigText},
        2,
        "mtsumfftconv requires 3 to 5 input arguments!",
        "Too many output arguments for mtsumfftconv!",
        "",
        "",
        ""}},
  };
}

namespace {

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

}  // namespace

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

// --- The signal plug-ins: mtconv, mtcopy, mtfftconv and mtsumfftconv.

namespace {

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
  bool per_column = false;                        // a K x N kernel matrix
  std::size_t r0 = 0, nr = 0, c0 = 0, nc = 0;     // mtcopy's region, 0-based first and counts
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
  return s.compare(0, 1, "=") == 0    ? 0
         : s.compare(0, 2, "+=") == 0 ? 1
         : s.compare(0, 2, "-=") == 0 ? 2
                                      : -1;
}

// Positions i and j pass one array with data of its own.
bool shares(const Input& x, int i, int j) {
  const bool linked = (x.alias_t == i && x.alias_s == j) || (x.alias_t == j && x.alias_s == i);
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
  if (!r.full_double())
    return v.fail("Argument " + std::to_string(pos) + " must be a double matrix!");
  if (r.count() != 2)
    return v.fail("Argument " + std::to_string(pos) + " must be a 2 element vector!");
  const double f = r.re[0], l = r.re[1], d = static_cast<double>(dim);
  const std::string beyond = "One element of " + n + " exceeds " + what + " dimension of arg 1!";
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
  std::vector<long double> y;    // o x n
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
      broken("mtcopy wrote column " + std::to_string(c + 1) +
             " of the destination otherwise than " + (block ? "the block says" : "it was"));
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
      close =
          fft_sample_close(model, v, c, r, got[c * v.o + r], v.in_place ? prior[c * v.o + r] : 0.0);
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
    if (!wisdom_text(text))
      broken(name + "'s wisdom fails the format test: \"" + escaped(text) + "\"");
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
  if (d.failed)
    broken(name + " on " + std::to_string(x.twin_cpus) + " CPUs refused: \"" + escaped(d.error) +
           "\"");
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

}  // namespace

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

}  // namespace fuzz
