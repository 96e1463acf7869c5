// The imaging plug-ins: the delay-and-sum plug-ins bfsum and bfsum_arr, and synthetic aperture
// focusing, synfoc and synfoc_p: their entries of the table, their models and what they are held
// to.
//
// bfsum and bfsum_arr fail with the exact text of the first wrong count or argument (bfsum_arr's
// focusing, steering and apodization arguments one position before the arrays', with its own
// texts), and otherwise never fail but by a stop (an empty error after one line) or an interrupt;
// they print only "Delay out of bounds" lines (an offset never 0) and, bfsum_arr, "Centroid out of
// bounds" lines (offset 0 when there is no centroid), and give an nt x no real double matrix whose
// columns hold a single 1 or nothing, with an error value that agrees with the level and the delay
// lines (at "warn" as many empty columns as bfsum's delay lines or bfsum_arr's centroid lines);
// with no x (elements + nt) <= 2^22 the bits, the lines and the error value of the model computed
// here from their help texts (each point's or element's sample rounded to even, the weighted
// impulses' centroid S1 / S0).
//
// synfoc and synfoc_p fail with the exact text of the first wrong count or argument (a CPU count
// that is not finite or below 1 once truncated), print nothing but, for synfoc_p after an
// interrupt, one bail-out line per worker at most, each naming a slice of min(cpus, no) workers;
// otherwise they never fail but by an interrupt and give a no x 1 real double column, with
// no x N <= 2^22 the bits of the sum of their help text computed here position by position, and on
// the compared inputs the bits of their twin.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz.h"
#include "standalone.h"

namespace fuzz {
namespace {

constexpr double kSynfocReadings = 4194304;  // 2^22: points x A-scans modelled

// bfsum_arr's element laws start at argument 6: argument 2 holds the centres (without a "be"),
// argument 7 F (with a stray "to"), argument 9 the angles.
const ArrayTexts kBfsumArrTexts{"Argument 2 must a (number of array elements) x 3 matrix!",
                                "Argument 7 to must be a scalar!", "Unknown beamsteering method!",
                                "Argument 9 must be a vector of length 2!",
                                "Unknown apodization method!"};

// synfoc's and synfoc_p's texts of arguments 2 and 6 (the judge holds the others).
const char kScanPositionsMsg[] = "Arg 2 must be a (number of transducer positions) x 3 matrix!";
const char kSynfocPointsMsg[] = "Argument 6 must be a (number of observation points) x 3 matrix!";

}  // namespace

std::vector<Entry> imaging_entries() {
  return {
      // The delay-and-sum plug-ins, appended after vemba_att: no twin; a blank before "!" in
      // bfsum_arr's output-count text.
      {33,
       {"bfsum",
        nullptr,
        Family::Bfsum,
        {P::Points, P::Timing, P::Delay, P::SoundSpeed, P::Level},
        2,
        "bfsum requires 4 or 5 input arguments!",
        "Too many output arguments for bfsum!",
        "",
        "",
        ""}},
      {34,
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
        &kBfsumArrTexts}},
      // Synthetic aperture focusing, appended after the delay-and-sum plug-ins: exactly their
      // argument count, one output, no error level.
      {35,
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
        kSynfocPointsMsg}},
      {36,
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
        kSynfocPointsMsg}},
  };
}

// --- bfsum and bfsum_arr.

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

// The workers synfoc_p starts for a CPU count (finite, at least 1): the count truncated toward
// zero and saturated to the 32-bit range, at most one per point.
std::int64_t synfoc_threads(double cpus, std::size_t no) {
  const double t = std::min(std::trunc(cpus), 2147483647.0);
  return std::min(static_cast<std::int64_t>(t), static_cast<std::int64_t>(no));
}

namespace {

// The console of an interrupted call: nothing from synfoc; from synfoc_p at most one bail-out
// line per worker, each naming its slice of the n = min(cpus, no) slices
// (i no / n + 1 -> (i + 1) no / n).
void check_synfoc_interrupted(const Plugin& p, const standalone::Call& c, std::size_t no,
                              double cpus) {
  if (!p.threaded()) {
    if (!c.console.empty()) broken("an interrupted synfoc printed \"" + escaped(c.console) + "\"");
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

}  // namespace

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
        std::snprintf(line, sizeof line,
                      "the value of point %zu is %.17g, the help text's sum %.17g", i, got[i],
                      expected);
        broken(line);
      }
    }
  }
  if (x.twin && synfoc_twin_affordable(x)) synfoc_twin_check(x, c);
}

}  // namespace fuzz
