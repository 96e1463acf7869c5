/*
 * Reads the arguments of a delay-and-sum call into a DasCall and forms the image from it. read_das
 * comes first, because read_das_options tests vector lengths against the counts it stores and then
 * sets the origin from which most transmit times are measured. das creates the output and lets
 * run_chunks claim blocks of points through a shared atomic counter. Each worker has its own
 * Points object, which computes receive times and weights once per point, adds the transmit time
 * from TransmitTimes and interpolates the column there. Workers write separate output elements, so
 * the sums need no lock.
 */
#include "das.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "arrays.h"
#include "frame.h"
#include "harness.h"
#include "memory.h"

namespace vemba {

namespace {

// The buffer has one place more than the array has elements, for the closing NUL. The result ends
// at the first NUL, so text after an embedded one is dropped.
std::string text_of(const mxArray* a) {
  const std::size_t n = mxGetNumberOfElements(a);
  std::vector<char> buffer(n + 1, '\0');
  mxGetString(a, buffer.data(), static_cast<mwSize>(buffer.size()));
  return std::string(buffer.data());
}

// A finite scalar option value, else the option's message.
double option_number(const mxArray* v, int pos, const std::string& bad) {
  check_double(v, pos);
  if (mxGetNumberOfElements(v) != 1 || !std::isfinite(mxGetPr(v)[0])) host_error(bad.c_str());
  return mxGetPr(v)[0];
}

// count finite values in any vector shape, else the option's message.
const double* option_vector(const mxArray* v, int pos, std::int32_t count, const std::string& bad) {
  check_double(v, pos);
  const std::size_t rows = mxGetM(v), cols = mxGetN(v);
  // A matrix with the right number of elements is refused too: 2 x 3 does not pass for a count of
  // 6. The returned pointer is the host array's own block, so that array must outlive the DasCall.
  if (rows * cols != static_cast<std::size_t>(count) || (rows > 1 && cols > 1) ||
      !all_finite_values(mxGetPr(v), rows * cols))
    host_error(bad.c_str());
  return mxGetPr(v);
}

// Returns the position in names, which callers use as an index into a parallel table or compare
// with 1.
int option_keyword(const mxArray* v, const char* const* names, int count, const std::string& bad) {
  if (!mxIsChar(v)) host_error(bad.c_str());
  const int k = match_option(v, names, count);
  if (k < 0) host_error(bad.c_str());
  return k;
}

// pos is 1-based, so prhs[pos - 1] is the name and prhs[pos] its value. With first 9 and nrhs 11,
// the pair at 9 and 10 is read and the name at 11 is reported as lacking a value. An option given
// twice keeps its last value.
void read_options(int nrhs, const mxArray* const prhs[], int first, DasCall& c) {
  for (int pos = first; pos <= nrhs; pos += 2) {
    const mxArray* name = prhs[pos - 1];
    if (!mxIsChar(name))
      host_error(("Options come as names and values: argument " + std::to_string(pos) +
                  " is no option name!")
                     .c_str());
    // The switch below goes by position in this table, so the names, their count of 8 and the case
    // numbers must change together.
    static const char* const names[] = {"fnumber", "window", "alpha", "weights",
                                        "apod",    "compound", "interp", "demod"};
    const int k = match_option(name, names, 8);
    if (k < 0) host_error(("Unknown option " + text_of(name) + "!").c_str());
    const std::string option = names[k];
    if (pos + 1 > nrhs) host_error(("The value of " + option + " is missing!").c_str());
    const mxArray* v = prhs[pos];
    const std::string bad = "The value of " + option + " is not valid!";
    switch (k) {
      case 0:
        c.fnum = option_number(v, pos + 1, bad);
        if (c.fnum < 0) host_error(bad.c_str());
        break;
      case 1: {
        static const char* const windows[] = {"boxcar", "hann", "tukey"};
        // Same order as windows, since the matched position picks the kind.
        static const DasWindow kinds[] = {DasWindow::Boxcar, DasWindow::Hann, DasWindow::Tukey};
        c.window = kinds[option_keyword(v, windows, 3, bad)];
        break;
      }
      case 2:
        c.alpha = option_number(v, pos + 1, bad);
        // Zero is refused because the Tukey window divides by alpha.
        if (!(c.alpha > 0 && c.alpha <= 1)) host_error(bad.c_str());
        break;
      case 3:
        // The expected length is the E that read_das took from the channel data.
        c.weights = option_vector(v, pos + 1, c.E, bad);
        break;
      case 4:
        c.apod = option_vector(v, pos + 1, c.tx.n, bad);
        break;
      case 5: {
        static const char* const kinds[] = {"sum", "each"};
        c.each = option_keyword(v, kinds, 2, bad) == 1;
        break;
      }
      case 6: {
        static const char* const kinds[] = {"linear", "cubic"};
        c.interp = option_keyword(v, kinds, 2, bad) == 1 ? DasInterp::Cubic : DasInterp::Linear;
        break;
      }
      case 7:
        // Any finite value passes, negative ones included; 0 leaves the samples unrotated.
        c.f0 = option_number(v, pos + 1, bad);
        break;
    }
  }
}

}  // namespace

// The DasCall holds pointers into the host's arrays rather than copies, so prhs must stay alive
// until das has returned.
DasCall read_das(const mxArray* const prhs[]) {
  DasCall c;
  const mxArray* rf = prhs[0];
  check_double(rf, 1);
  const mwSize nd = mxGetNumberOfDimensions(rf);
  const mwSize* d = mxGetDimensions(rf);
  const char* const rf_msg = "Argument 1 must be an NT x E x T array!";
  if (nd > 3) host_error(rf_msg);
  // Keeps the narrowing casts below from changing a dimension.
  for (mwSize k = 0; k < nd; ++k)
    if (d[k] > INT32_MAX) host_error(rf_msg);
  c.nt = static_cast<std::int32_t>(d[0]);
  c.E = static_cast<std::int32_t>(d[1]);
  c.T = nd == 3 ? static_cast<std::int32_t>(d[2]) : 1;
  c.re = mxGetPr(rf);
  // A null im selects the real path throughout: one output block and no demodulation.
  c.im = mxIsComplex(rf) ? mxGetPi(rf) : nullptr;

  const double* s = check_vector(prhs[1], 2, 2, "Argument 2 must be a vector of length 2!");
  c.t0 = s[0];
  c.dt = s[1];
  // Written as a negated test so that a NaN DT fails as well; DT is later a divisor.
  if (!std::isfinite(c.t0) || !(c.dt > 0 && std::isfinite(c.dt)))
    host_error("Argument 2 must hold a finite T0 and a positive finite DT!");

  const char* const rx_msg = "Argument 3 must be a (number of receiving elements) x 3 matrix!";
  if (check_points(prhs[2], 3, rx_msg) != c.E) host_error(rx_msg);
  c.rx = mxGetPr(prhs[2]);

  c.tx = read_centres(prhs[3], 4, "Argument 4 must be a (number of array elements) x 3 matrix!");
  // Reading 3n values from x relies on the x, y and z columns lying one after another in one
  // block.
  if (!all_finite_values(c.tx.x, 3 * static_cast<std::size_t>(c.tx.n)))
    host_error("Argument 4 must hold finite element centres!");
  const TransmitLaw law = read_transmit_law(prhs[4], 5);
  c.law = read_transmits(prhs[5], 6, law, c.tx.n);
  // TransmitTimes indexes the law's parameters by transmit with columns T apart, so a different
  // count would read the wrong entries.
  if (c.law.count != c.T) host_error("Argument 6 must give as many transmits as RF has pages!");
  c.cp = check_scalar(prhs[6], 7, "Argument 7 must be a positive finite sound speed!");
  if (!(c.cp > 0 && std::isfinite(c.cp)))
    host_error("Argument 7 must be a positive finite sound speed!");
  c.no = check_points(prhs[7], 8, "Argument 8 must be a (number of image points) x 3 matrix!");
  c.points = mxGetPr(prhs[7]);
  return c;
}

// The options are read first because the transmit weights decide the aperture's centre. The Single
// law measures from the firing element itself, so it needs no centre and skips this test.
void read_das_options(int nrhs, const mxArray* const prhs[], int first, DasCall& c) {
  read_options(nrhs, prhs, first, c);
  if (c.law.law != TransmitLaw::Single && !aperture_centre(c.tx, c.apod, c.origin))
    host_error("The transmitting aperture has no element of non-zero weight!");
}

namespace {

// The transmit times of one point for every transmit, us.
struct TransmitTimes {
  const DasCall& c;
  std::vector<double> n;  // plane waves' unit vectors, 3 per transmit

  // Directions are worked out once here, not per point; the other laws leave n empty. A plane law
  // with one parameter column takes 0 as its second angle.
  explicit TransmitTimes(const DasCall& call) : c(call) {
    if (c.law.law != TransmitLaw::Plane) return;
    n.resize(3 * static_cast<std::size_t>(c.T));
    const std::size_t T = static_cast<std::size_t>(c.T);
    for (std::size_t t = 0; t < T; ++t)
      plane_direction(c.law.par[t], c.law.columns == 2 ? c.law.par[T + t] : 0.0, &n[3 * t]);
  }

  double operator()(std::int32_t t, double x, double y, double z) const {
    const std::size_t T = static_cast<std::size_t>(c.T), k = static_cast<std::size_t>(t);
    const double* o = c.origin;
    switch (c.law.law) {
      case TransmitLaw::Plane: {
        const double* u = &n[3 * k];
        // The projection of the point on the wave's direction is the path from the origin. A path
        // of 15.4 at cp 1540 gives 15.4 * 1000 / 1540 = 10 us.
        return (((x - o[0]) * u[0] + (y - o[1]) * u[1]) + (z - o[2]) * u[2]) * 1000 / c.cp;
      }
      case TransmitLaw::Focus: {
        const double f[3] = {c.law.par[k], c.law.par[T + k], c.law.par[2 * T + k]};
        const double fo = point_distance(f[0], f[1], f[2], o[0], o[1], o[2]);
        const double pf = point_distance(x, y, z, f[0], f[1], f[2]);
        // The sign tells on which side of the focus the point lies, along the line from the
        // origin. With the origin at 0 and the focus at z = 30, a point at z = 40 gives 30 + 10 =
        // 40, and one at z = 20 gives 30 - 10 = 20, so on the axis the path equals the depth on
        // both sides.
        const double beyond =
            ((x - f[0]) * (f[0] - o[0]) + (y - f[1]) * (f[1] - o[1])) + (z - f[2]) * (f[2] - o[2]);
        return (beyond >= 0 ? fo + pf : fo - pf) * 1000 / c.cp;
      }
      case TransmitLaw::Diverging: {
        const double v[3] = {c.law.par[k], c.law.par[T + k], c.law.par[2 * T + k]};
        // Subtracting the source's distance to the origin puts time zero where the wave passes the
        // origin: source at z = -10, point at z = 20, path 30 - 10 = 20.
        return (point_distance(x, y, z, v[0], v[1], v[2]) -
                point_distance(o[0], o[1], o[2], v[0], v[1], v[2])) *
               1000 / c.cp;
      }
      case TransmitLaw::Single: {
        const std::int32_t e =
            c.law.par ? static_cast<std::int32_t>(c.law.par[k]) - 1 : static_cast<std::int32_t>(k);
        return point_distance(x, y, z, c.tx.x[e], c.tx.y[e], c.tx.z[e]) * 1000 / c.cp;
      }
    }
    return 0;
  }
};

// The column value at s samples (0 outside it): x_k .. as the interpolation takes them.
inline double at(const double* x, std::int64_t k, std::int32_t nt) {
  // Zeros outside the column let the taps overhang its ends: linear at s = -0.25 gives 0.75 *
  // x[0].
  return k >= 0 && k < nt ? x[k] : 0.0;
}

// Keys' cubic convolution kernel (a = -1/2) at the distance d >= 0.
inline double keys(double d) {
  // The value is 1 at d = 0 and 0 at 1 and 2, so a time that falls on a sample returns that sample
  // unchanged.
  if (d <= 1) return (1.5 * d - 2.5) * d * d + 1;
  if (d < 2) return ((-0.5 * d + 2.5) * d - 4) * d + 2;
  return 0;
}

// The interpolation weights and the first sample they take, at s.
struct Taps {
  std::int64_t k;
  double w[4];
  int n;
};
// On false, t is left unset and the caller must skip the sample. The range test also has to
// precede the cast of floor(s) to an integer, which is undefined for NaN or huge values.
inline bool taps(double s, DasInterp interp, std::int32_t nt, Taps& t) {
  // Far outside the column (or not a number) nothing is read.
  if (!(s > -4 && s < static_cast<double>(nt) + 4)) return false;
  const double k = std::floor(s), f = s - k;
  if (interp == DasInterp::Linear) {
    t.k = static_cast<std::int64_t>(k);
    t.w[0] = 1 - f;
    t.w[1] = f;
    t.n = 2;
  } else {
    // Cubic starts one sample before floor(s). At s = 7.5 it takes samples 6 to 9 with weights
    // -0.0625, 0.5625, 0.5625 and -0.0625, which add up to 1.
    t.k = static_cast<std::int64_t>(k) - 1;
    t.w[0] = keys(1 + f);
    t.w[1] = keys(f);
    t.w[2] = keys(1 - f);
    t.w[3] = keys(2 - f);
    t.n = 4;
  }
  return true;
}

inline double tapped(const double* x, const Taps& t, std::int32_t nt) {
  double v = 0;
  for (int j = 0; j < t.n; ++j) v += t.w[j] * at(x, t.k + j, nt);
  return v;
}

// One worker's point loop.
class Points {
 public:
  // rx_time_ and weight_ are scratch space overwritten for each point, so two threads must not
  // share one object.
  Points(const DasCall& c, double* re, double* im)
      : c_(c), times_(c), re_(re), im_(im), rx_time_(static_cast<std::size_t>(c.E)),
        weight_(static_cast<std::size_t>(c.E)) {}

  void operator()(std::int32_t i) {
    const std::size_t no = static_cast<std::size_t>(c_.no), j = static_cast<std::size_t>(i);
    const double x = c_.points[j], y = c_.points[no + j], z = c_.points[2 * no + j];
    const std::size_t E = static_cast<std::size_t>(c_.E);
    // Receive times and weights do not depend on the transmit, so they are computed once and
    // reused for all T.
    for (std::size_t e = 0; e < E; ++e) {
      const double ex = c_.rx[e], ey = c_.rx[E + e], ez = c_.rx[2 * E + e];
      rx_time_[e] = point_distance(x, y, z, ex, ey, ez) * 1000 / c_.cp;
      weight_[e] = receive_weight(static_cast<std::int32_t>(e), x - ex, y - ey, z - ez);
    }
    const std::size_t nt = static_cast<std::size_t>(c_.nt);
    double sum_re = 0, sum_im = 0;
    for (std::int32_t t = 0; t < c_.T; ++t) {
      const double ttx = times_(t, x, y, z);
      for (std::size_t e = 0; e < E; ++e) {
        const double a = weight_[e];
        // Skipping, rather than multiplying by 0, also keeps a NaN in an unused column out of the
        // sum.
        if (a == 0) continue;
        const double tau = ttx + rx_time_[e];
        Taps tp;
        // The time becomes a fractional sample index: T0 = 2, DT = 0.05 and tau = 10 give 160. A
        // NaN coordinate makes this NaN, and the point then gathers nothing.
        if (!taps((tau - c_.t0) / c_.dt, c_.interp, c_.nt, tp)) continue;
        // Columns run over elements first, then transmits: with E = 64 and nt = 1000, t = 1 and e
        // = 3 start at 67000.
        const std::size_t col = (static_cast<std::size_t>(t) * E + e) * nt;
        double vr = tapped(c_.re + col, tp, c_.nt);
        if (c_.im) {
          double vi = tapped(c_.im + col, tp, c_.nt);
          if (c_.f0 != 0) {
            // Baseband IQ turned back to the band: times exp(2j pi F0 tau).
            const double phase = 2 * M_PI * c_.f0 * tau;
            const double co = std::cos(phase), si = std::sin(phase);
            // r holds the new real part until the imaginary part has been computed from the old
            // one.
            const double r = vr * co - vi * si;
            vi = vr * si + vi * co;
            vr = r;
          }
          sum_im += a * vi;
        }
        sum_re += a * vr;
      }
      // One output column per transmit, no elements apart; the sums restart so that transmits do
      // not mix.
      if (c_.each) {
        const std::size_t at = static_cast<std::size_t>(t) * no + j;
        re_[at] = sum_re;
        if (im_) im_[at] = sum_im;
        sum_re = sum_im = 0;
      }
    }
    if (!c_.each) {
      re_[j] = sum_re;
      if (im_) im_[j] = sum_im;
    }
  }

 private:
  // W(e) times the aperture window at the point's depth (dx, dy, dz from the element).
  double receive_weight(std::int32_t e, double dx, double dy, double dz) const {
    const double w = c_.weights ? c_.weights[e] : 1.0;
    if (c_.fnum == 0) return w;
    // h is the aperture's half width at this depth: dz = 30 with F-number 1.5 gives 10, so an
    // element 5 off to the side has u = 0.5 and a Hann weight of one half.
    const double h = dz / (2 * c_.fnum), rho = std::sqrt(dx * dx + dy * dy);
    // Also drops points behind the element, where h is negative, and NaN distances.
    if (!(rho <= h)) return 0;
    // At h = 0 the test above lets through rho = 0 alone, and this avoids 0 / 0.
    const double u = h > 0 ? rho / h : 0;
    switch (c_.window) {
      case DasWindow::Boxcar:
        return w;
      case DasWindow::Hann:
        return w * ((1 + std::cos(M_PI * u)) / 2);
      case DasWindow::Tukey:
        if (u <= 1 - c_.alpha) return w;
        // With alpha 0.5 the window is flat up to u = 0.5, falls to one half at 0.75 and reaches 0
        // at 1.
        return w * ((1 + std::cos(M_PI * (u - 1 + c_.alpha) / c_.alpha)) / 2);
    }
    return w;
  }

  const DasCall& c_;
  TransmitTimes times_;
  double* re_;
  double* im_;
  std::vector<double> rx_time_, weight_;
};

// Points handed out in chunks, so that a worker that is free takes the next one.
constexpr std::int32_t DAS_CHUNK = 256;

// Of these fields the workers change just next; c is read, and the output blocks are written at
// separate indices.
struct Shared {
  const DasCall& c;
  double* re;
  double* im;
  std::atomic<std::int32_t> next{0};
};

void run_chunks(Shared& s) {
  Points points(s.c, s.re, s.im);
  for (;;) {
    if (interrupted()) return;
    // fetch_add gives each block to one worker. With 600 points the blocks start at 0, 256 and
    // 512, the last is cut at 600, and a worker that draws 768 stops. An interrupt is noticed
    // between blocks, not inside one.
    const std::int32_t first = s.next.fetch_add(DAS_CHUNK);
    if (first >= s.c.no) return;
    const std::int32_t end = std::min(s.c.no, first + DAS_CHUNK);
    for (std::int32_t i = first; i < end; ++i) points(i);
  }
}

}  // namespace

void das(mxArray* plhs[], const DasCall& c, std::int32_t cpus) {
  const std::int32_t cols = c.each ? c.T : 1;
  // The product is formed in double, so large sizes cannot wrap an integer before the check.
  check_memory(static_cast<double>(c.no) * cols * sizeof(double) * (c.im ? 2 : 1), "the image");
  plhs[0] = mxCreateDoubleMatrix(c.no, cols, c.im ? mxCOMPLEX : mxREAL);
  Shared s{c, mxGetPr(plhs[0]), c.im ? mxGetPi(plhs[0]) : nullptr};
  // Returning after the output exists gives an empty input an empty image of the right shape.
  if (c.no == 0 || cols == 0) return;
  InterruptGuard guard(plain_guard_messages());
  // Rounded up, so 600 points make 3 blocks, and more than 3 workers would find nothing to do.
  const std::int32_t chunks = (c.no + DAS_CHUNK - 1) / DAS_CHUNK;
  const std::size_t workers =
      cpus == 0 ? 1 : static_cast<std::size_t>(std::min<std::int32_t>(cpus, chunks));
  if (cpus == 0) {
    run_chunks(s);
  } else {
    std::atomic<bool> abandon{false};
    // s and abandon live in this stack frame, so the workers must have ended before das returns.
    detail::run_workers(
        workers, [](void* x, std::size_t) { run_chunks(*static_cast<Shared*>(x)); }, &s, abandon);
  }
  guard.finish();
}

}  // namespace vemba
