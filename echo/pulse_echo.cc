#include "pulse_echo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "arrays.h"
#include "fft_conv.h"
#include "frame.h"
#include "harness.h"
#include "memory.h"
#include "time_conv.h"

namespace vemba {

namespace {

std::string argument(int pos) { return "Argument " + std::to_string(pos); }

bool empty(const mxArray* a) { return mxGetNumberOfElements(a) == 0; }

ElementShape element_shape(WindowShape s) {
  switch (s) {
    case WindowShape::Circ:
      return ElementShape::Circ;
    case WindowShape::CylindF:
      return ElementShape::CylindF;
    case WindowShape::CylindD:
      return ElementShape::CylindD;
    default:
      return ElementShape::Rect;
  }
}

// The array call of an aperture, its laws "off", for columns of nt samples.
ArrayCall array_call(const Aperture& ap, const EchoCall& c, double v, std::int32_t nt) {
  ArrayCall a;
  a.shape = element_shape(ap.shape);
  std::copy(ap.g, ap.g + 3, a.g);
  const std::size_t n = static_cast<std::size_t>(ap.n);
  a.cx = ap.centres;
  a.cy = ap.centres + n;
  a.cz = ap.centres + 2 * n;
  a.n = ap.n;
  a.args.dx = c.dx;
  a.args.dy = c.dy;
  a.args.dt = c.dt;
  a.args.nt = nt;
  a.args.v = v;
  a.args.cp = c.cp;
  a.args.alpha = c.alpha;
  a.args.cells = c.cells;
  return a;
}

const char* const UNKNOWN_SHAPE = "Unknown element shape! (rect, circ, cylind_f or cylind_d)";
const char* const CENTRES_TX = "Argument 5  must a (number of array elements) x 3 matrix!";
const char* const CENTRES_RX = "Argument 10  must a (number of array elements) x 3 matrix!";
const char* const TOO_LONG = "The echoes need more than 2147483647 samples!";

}  // namespace

EchoCall read_echo(const mxArray* const prhs[]) {
  EchoCall c;
  c.ns = check_points(prhs[0], 1, "Argument 1 must be a (number of scatterers) x 3 matrix!");
  c.s = mxGetPr(prhs[0]);
  check_double(prhs[1], 2);
  if (!empty(prhs[1])) {
    if (mxGetNumberOfElements(prhs[1]) != static_cast<std::size_t>(c.ns) ||
        (mxGetM(prhs[1]) != 1 && mxGetN(prhs[1]) != 1))
      host_error("Argument 2 must be empty or hold one amplitude per scatterer!");
    c.a = mxGetPr(prhs[1]);
  }
  c.tx.shape = read_shape(prhs[2], 3, false, UNKNOWN_SHAPE);
  read_geometry(prhs[3], 4, c.tx);
  read_aperture_centres(prhs[4], 5, false, CENTRES_TX, c.tx);
  c.fire = read_firing(prhs[5], 6, prhs[6], 7, c.tx.n);

  // The receiving array: each of its three arguments left empty takes the transmitting one's.
  c.rx = c.tx;
  if (!empty(prhs[7])) c.rx.shape = read_shape(prhs[7], 8, false, UNKNOWN_SHAPE);
  if (!empty(prhs[8])) {
    read_geometry(prhs[8], 9, c.rx);
  } else if (geometry_length(c.rx.shape) != geometry_length(c.tx.shape)) {
    check_double(prhs[8], 9);
    host_error(("Argument 9 must be a vector of length " +
                std::to_string(geometry_length(c.rx.shape)) + "!")
                   .c_str());
  }
  if (!empty(prhs[9])) read_aperture_centres(prhs[9], 10, false, CENTRES_RX, c.rx);

  const double* s = check_vector(prhs[10], 11, 3, "Argument 11 must be a vector of length 3!");
  c.dx = s[0];
  c.dy = s[1];
  c.dt = s[2];
  if (!(c.dx > 0 && c.dy > 0 && std::isfinite(c.dx) && std::isfinite(c.dy)))
    host_error("Argument 11 must hold positive finite cell sizes dx and dy!");
  check_sampling_period(c.dt, 11);
  // The windows start a few samples before the first arrival: a DT near the largest double would
  // put them at -Inf.
  if (!(c.dt <= 1e300))
    host_error("Argument 11 must hold a sampling period DT of at most 1e300 us!");
  for (const Aperture* ap : {&c.tx, &c.rx})
    if (array_cells_too_fine(array_call(*ap, c, 1, 0)))
      host_error("Argument 11 holds cell sizes dx and dy too small for the elements!");
  c.cells = cell_model_setting();

  check_double(prhs[11], 12);
  const std::size_t m = mxGetNumberOfElements(prhs[11]);
  if ((m != 3 && m != 4) || (mxGetM(prhs[11]) != 1 && mxGetN(prhs[11]) != 1))
    host_error("Argument 12 must be a vector of length 3 or 4!");
  const double* mat = mxGetPr(prhs[11]);
  c.v = mat[0];
  c.cp = mat[1];
  c.alpha = mat[2];
  if (m == 4) c.rho = mat[3];
  check_attenuation(c.alpha, 12);
  if (!(c.cp > 0 && std::isfinite(c.cp) && c.rho > 0 && std::isfinite(c.rho)))
    host_error("Argument 12 must hold a positive finite sound speed and density!");

  check_double(prhs[12], 13);
  if (empty(prhs[12]) || (mxGetM(prhs[12]) != 1 && mxGetN(prhs[12]) != 1) ||
      mxGetNumberOfElements(prhs[12]) > static_cast<std::size_t>(INT32_MAX) - 4)
    host_error("Argument 13 must be a vector!");
  c.wavelet = mxGetPr(prhs[12]);
  c.nw = static_cast<std::int32_t>(mxGetNumberOfElements(prhs[12]));
  return c;
}

void read_echo_options(int nrhs, const mxArray* const prhs[], int window_pos, EchoCall& c) {
  if (nrhs > window_pos - 1) {
    const mxArray* w = prhs[window_pos - 1];
    check_double(w, window_pos);
    const std::string msg = argument(window_pos) + " must be empty or a vector of length 2!";
    if (!empty(w)) {
      const double* p = check_vector(w, window_pos, 2, msg.c_str());
      if (!std::isfinite(p[0]) || !(p[1] >= 0 && p[1] < 2147483648.0)) host_error(msg.c_str());
      c.window = true;
      c.t0 = p[0];
      c.nt = to_int32(p[1]);
    }
  }
  if (nrhs > window_pos) {
    const mxArray* u = prhs[window_pos];
    if (!mxIsChar(u)) host_error((argument(window_pos + 1) + " must be a string").c_str());
    static const char* const units[] = {"sir", "pressure"};
    const int k = match_option(u, units, 2);
    if (k < 0) host_error("Unknown units! (sir or pressure)");
    c.pressure = k == 1;
  }
}

namespace {

// All threads of a call wait here between the phases; the last to arrive runs last() before
// any of them goes on.
class Barrier {
 public:
  explicit Barrier(std::size_t n) : n_(n) {}
  template <class Last>
  void wait(Last&& last) {
    std::unique_lock<std::mutex> hold(lock_);
    const std::size_t generation = generation_;
    if (++arrived_ == n_) {
      arrived_ = 0;
      last();
      ++generation_;
      released_.notify_all();
      return;
    }
    released_.wait(hold, [&] { return generation_ != generation; });
  }

 private:
  std::size_t n_, arrived_ = 0, generation_ = 0;
  std::mutex lock_;
  std::condition_variable released_;
};

// A SIR kept where it is not zero: samples k .. k + len - 1 of its grid.
struct Kept {
  std::int64_t k = 0;
  std::int32_t len = 0;
};

// The windows of one scatterer.
struct ScattererWindows {
  bool any = false;
  std::int64_t tx_first = 0, tx_end = 0;  // over the transmits: first sample, one past the last
  std::int64_t rx_first = 0, rx_end = 0;  // over the receiving elements
  std::int64_t tx_longest = 0, rx_longest = 0;
};

// What the workers share.
struct Plan {
  const EchoCall& c;
  std::int32_t E = 0, T = 0, N = 0;
  std::vector<double> tau, weight;  // N x T
  CellBounds tx_box, rx_box;
  double tx_origin = 0;  // grid of the transmit windows; the receive windows' grid is 0
  bool spectral = false;
  // Lossless: each SIR over its own window of at most these lengths. Attenuated: one window
  // for every transmit SIR (tx_first, L_tx) and one for every receive SIR (rx_first, L_rx).
  std::int32_t L_tx = 0, L_rx = 0;
  std::int64_t tx_first = 0, rx_first = 0;
  std::int64_t q_first = 0;  // Q's first sample on the summed grid
  std::int32_t q_len = 0;
  // The echoes' span on the summed grid: Q's, or without the widening of attenuated windows.
  std::int64_t echo_first = 0;
  std::int32_t echo_len = 0;
  std::vector<double> w;  // the wavelet applied, w_first its first sample
  std::int32_t w_first = 0;
  std::int64_t rf_first = 0;  // RF's first sample on the summed grid
  std::int32_t rf_len = 0;
  // Spectral path: the transform length and bins.
  std::int32_t n_fft = 0, bins = 0;
  std::unique_ptr<FftPlans> plans;
  std::unique_ptr<FftArray<Bin>> w_bins;

  explicit Plan(const EchoCall& call) : c(call) {}

  bool arrivals_tx(double x, double y, double z, std::int32_t t, Arrivals& a) const {
    for (std::int32_t i = 0; i < N; ++i) {
      const std::size_t k = static_cast<std::size_t>(t) * static_cast<std::size_t>(N) +
                            static_cast<std::size_t>(i);
      if (weight[k] == 0) continue;
      add_element_arrivals(tx_box, x, y, z, c.tx.centre(i, 0), c.tx.centre(i, 1),
                           c.tx.centre(i, 2), tau[k], tau[k], c.cp, a);
    }
    return a.any();
  }
  bool arrivals_rx(double x, double y, double z, std::int32_t e, Arrivals& a) const {
    add_element_arrivals(rx_box, x, y, z, c.rx.centre(e, 0), c.rx.centre(e, 1),
                         c.rx.centre(e, 2), 0, 0, c.cp, a);
    return a.any();
  }
  // The window of transmit t (of receiving element e) at the scatterer; false when it is too
  // long for any column.
  bool tx_window(double x, double y, double z, std::int32_t t, SampleWindow& w) const {
    Arrivals a;
    arrivals_tx(x, y, z, t, a);
    return arrival_window(a, tx_origin, c.dt, w) && w.count <= INT32_MAX;
  }
  bool rx_window(double x, double y, double z, std::int32_t e, SampleWindow& w) const {
    Arrivals a;
    arrivals_rx(x, y, z, e, a);
    return arrival_window(a, 0, c.dt, w) && w.count <= INT32_MAX;
  }
  double amplitude(std::int32_t s) const { return c.a ? c.a[s] : 1.0; }
  void position(std::int32_t s, double& x, double& y, double& z) const {
    const std::size_t n = static_cast<std::size_t>(c.ns), j = static_cast<std::size_t>(s);
    x = c.s[j];
    y = c.s[n + j];
    z = c.s[2 * n + j];
  }
};

// The windows window(k, w) of k = 0 .. count - 1 joined: their first sample, one past their last
// and the longest of them; false when none holds a sample.
template <class Window>
bool join_windows(std::int32_t count, std::int64_t& first, std::int64_t& end,
                  std::int64_t& longest, Window&& window) {
  bool any = false;
  for (std::int32_t k = 0; k < count; ++k) {
    SampleWindow w;
    if (!window(k, w)) host_error(TOO_LONG);
    if (w.count == 0) continue;
    first = any ? std::min(first, w.first) : w.first;
    end = any ? std::max(end, w.first + w.count) : w.first + w.count;
    longest = std::max(longest, w.count);
    any = true;
  }
  return any;
}

// How far an attenuated window that holds paths of up to r mm is widened: 4 a r before its first
// sample (lead) and 32 a r after its last (tail), a r the attenuation time of the path in samples
// (a = ALPHA / 86860 Np/(m Hz), r in m). A pulse of the attenuation model is some a r / 2 pi wide,
// with a lead from its dispersion and a tail that falls as 1 / t^2 beyond; the wavelet's band
// keeps little of its far part (against windows of thousands of samples more: 4e-6 of the RF of
// ALPHA 0.5 at 30 mm, 6e-4 at ALPHA 0.05). Each is held to 65536 samples: a pulse wider than
// that has long lost any wavelet's band.
struct Widening {
  std::int64_t lead = 0, tail = 0;
};
Widening widening(const EchoCall& c, double r) {
  const double a_r = c.alpha / 86860 * (r / 1000) / (c.dt * 1e-6);
  const auto samples = [](double x) {
    return x > 0 ? static_cast<std::int64_t>(std::ceil(std::min(x, 65536.0))) : 0;
  };
  return {samples(4 * a_r), samples(32 * a_r)};
}

// The windows of every scatterer, joined: the lengths the SIR columns need and the span of Q.
void plan_windows(Plan& p) {
  const EchoCall& c = p.c;
  bool any = false;
  std::int64_t tx_first = 0, tx_last = 0, rx_first = 0, rx_last = 0, q_first = 0, q_end = 0;
  std::int64_t tx_long = 0, rx_long = 0, tx_count = 0, rx_count = 0;
  for (std::int32_t s = 0; s < c.ns; ++s) {
    // The attenuated windows are those of every scatterer (as vemba_timewin gives them).
    if (p.amplitude(s) == 0 && !p.spectral) continue;
    double x, y, z;
    p.position(s, x, y, z);
    ScattererWindows sw;
    const bool tx_any = join_windows(p.T, sw.tx_first, sw.tx_end, sw.tx_longest,
                                     [&](std::int32_t t, SampleWindow& w) {
                                       return p.tx_window(x, y, z, t, w);
                                     });
    if (!tx_any) continue;
    const bool rx_any = join_windows(p.E, sw.rx_first, sw.rx_end, sw.rx_longest,
                                     [&](std::int32_t e, SampleWindow& w) {
                                       return p.rx_window(x, y, z, e, w);
                                     });
    if (!rx_any) continue;
    const std::int64_t first = sw.tx_first + sw.rx_first, end = sw.tx_end + sw.rx_end - 1;
    if (!any) {
      tx_first = tx_last = sw.tx_first;
      rx_first = rx_last = sw.rx_first;
      q_first = first, q_end = end;
    }
    tx_first = std::min(tx_first, sw.tx_first);
    tx_last = std::max(tx_last, sw.tx_first);
    tx_count = std::max(tx_count, sw.tx_end - sw.tx_first);
    rx_first = std::min(rx_first, sw.rx_first);
    rx_last = std::max(rx_last, sw.rx_first);
    rx_count = std::max(rx_count, sw.rx_end - sw.rx_first);
    q_first = std::min(q_first, first);
    q_end = std::max(q_end, end);
    tx_long = std::max(tx_long, sw.tx_longest);
    rx_long = std::max(rx_long, sw.rx_longest);
    any = true;
    if ((s & 255) == 255) raise_host_interrupt();
  }
  if (!any) return;
  std::int64_t echo_first = q_first, echo_end = q_end;
  if (p.spectral) {
    // One window from the earliest first sample, as long as the latest first sample's lead
    // plus the longest window: the windows of min(DELAY) and (max(DELAY) - min(DELAY)) / DT + NT
    // samples that vemba_timewin's DELAY and NT give for all the scatterers.
    tx_long = tx_last - tx_first + tx_count;
    rx_long = rx_last - rx_first + rx_count;
    echo_first = tx_first + rx_first;
    echo_end = tx_first + tx_long + rx_first + rx_long - 1;
    // Each SIR's attenuated pulses are circular over its window: the windows are widened by the
    // pulses' spread at the farthest path they can hold, so that only the pulses' far tails
    // wrap round. A receive window ends after the farthest arrival; a transmit window, less the
    // earliest firing, too. RF keeps the echoes' span.
    double tau_min = INFINITY;
    for (std::size_t k = 0; k < p.tau.size(); ++k)
      if (p.weight[k] != 0) tau_min = std::min(tau_min, p.tau[k]);
    const double mm_per_us = c.cp / 1000;
    const Widening tx = widening(
        c, (p.tx_origin + static_cast<double>(tx_first + tx_long) * c.dt - tau_min) * mm_per_us);
    const Widening rx = widening(c, static_cast<double>(rx_first + rx_long) * c.dt * mm_per_us);
    tx_first -= tx.lead;
    tx_long += tx.lead + tx.tail;
    rx_first -= rx.lead;
    rx_long += rx.lead + rx.tail;
    q_first = tx_first + rx_first;
    q_end = tx_first + tx_long + rx_first + rx_long - 1;
  }
  const std::int64_t q_len = q_end - q_first, echo_len = echo_end - echo_first;
  if (tx_long > INT32_MAX || rx_long > INT32_MAX || q_len > INT32_MAX - 8 ||
      q_len + p.w.size() > static_cast<std::size_t>(INT32_MAX))
    host_error(TOO_LONG);
  p.L_tx = static_cast<std::int32_t>(tx_long);
  p.L_rx = static_cast<std::int32_t>(rx_long);
  p.tx_first = tx_first;
  p.rx_first = rx_first;
  p.q_first = q_first;
  p.q_len = static_cast<std::int32_t>(q_len);
  p.echo_first = echo_first;
  p.echo_len = static_cast<std::int32_t>(echo_len);
}

// The wavelet as it is applied: as given, or in pressure units its third central difference
// D3w_k = (w_(k+2) - 2 w_(k+1) + 2 w_(k-1) - w_(k-2)) / 2 (k = -2 .. NW + 1) times
// RHO / (2 CP^2) / (DT in s).
void plan_wavelet(Plan& p) {
  const EchoCall& c = p.c;
  if (!c.pressure) {
    p.w.assign(c.wavelet, c.wavelet + c.nw);
    p.w_first = 0;
    return;
  }
  const std::int64_t nw = c.nw;
  auto at = [&](std::int64_t k) { return k >= 0 && k < nw ? c.wavelet[k] : 0.0; };
  const double scale = c.rho / (2 * c.cp * c.cp) / (c.dt * 1e-6);
  p.w.resize(static_cast<std::size_t>(nw + 4));
  for (std::int64_t k = -2; k <= nw + 1; ++k)
    p.w[static_cast<std::size_t>(k + 2)] =
        ((at(k + 2) - 2 * at(k + 1)) + (2 * at(k - 1) - at(k - 2))) / 2 * scale;
  p.w_first = -2;
}

// One worker's kernels and buffers.
struct Worker {
  std::vector<ArrayKernel> tx;  // one per transmit
  std::unique_ptr<ArrayKernel> rx;
  std::vector<double> column, work, block;
  std::unique_ptr<WorkArrays> fft;
};

// The SIRs of the scatterers of one sub-block: per slot, T transmit and E receive SIRs, kept
// where they are not zero (time domain) or as spectra.
struct Formed {
  std::int32_t first = 0, count = 0;  // scatterers first .. first + count - 1
  std::vector<Kept> tx, rx;           // slot * T + t, slot * E + e
  std::vector<double> tx_data, rx_data;
  std::size_t tx_stride = 0, rx_stride = 0;  // doubles per SIR
};

class Echoes {
 public:
  Echoes(Plan& p, double* rf, std::int32_t slots)
      : p_(p), rf_(rf), cols_(static_cast<std::int64_t>(p.E) * p.T) {
    formed_.tx.resize(static_cast<std::size_t>(slots) * static_cast<std::size_t>(p.T));
    formed_.rx.resize(static_cast<std::size_t>(slots) * static_cast<std::size_t>(p.E));
    formed_.tx_stride = p.spectral ? 2 * static_cast<std::size_t>(p.bins) : p.L_tx;
    formed_.rx_stride = p.spectral ? 2 * static_cast<std::size_t>(p.bins) : p.L_rx;
    formed_.tx_data.resize(formed_.tx.size() * formed_.tx_stride);
    formed_.rx_data.resize(formed_.rx.size() * formed_.rx_stride);
    q_stride_ = p.spectral ? 2 * static_cast<std::size_t>(p.bins) : p.q_len;
    q_.assign(static_cast<std::size_t>(cols_) * q_stride_, 0.0);
    slots_ = slots;
    next_sub_block(0);
  }

  // One worker's part: the sub-blocks in turn, each formed and then summed.
  void run(Barrier& barrier, const ArrayKernel& tx_base, const ArrayKernel& rx_base) {
    Worker w;
    std::exception_ptr failure;
    try {
      setup(w, tx_base, rx_base);
    } catch (...) {
      failure = std::current_exception();
      stop_.store(true);
    }
    while (!done_) {
      for (;;) {
        if (halted()) break;
        const std::int32_t j = next_.fetch_add(1);
        if (j >= formed_.count) break;
        try {
          form(w, j);
        } catch (...) {
          if (!failure) failure = std::current_exception();
          stop_.store(true);
        }
      }
      barrier.wait([&] { next_.store(0); });
      for (;;) {
        if (halted()) break;
        const std::int64_t col = next_.fetch_add(1);
        if (col >= cols_) break;
        try {
          sum(w, col);
        } catch (...) {
          if (!failure) failure = std::current_exception();
          stop_.store(true);
        }
      }
      barrier.wait([&] {
        next_.store(0);
        next_sub_block(formed_.first + formed_.count);
      });
    }
    if (failure) std::rethrow_exception(failure);
  }

  bool fault() const { return fault_.load(); }

 private:
  bool halted() {
    if (stop_.load(std::memory_order_relaxed)) return true;
    if (interrupted()) {
      stop_.store(true);
      return true;
    }
    return false;
  }

  // The next sub-block from scatterer first: as many slots as there are, up to the end of the
  // block; none once every scatterer is done or the call stops.
  void next_sub_block(std::int32_t first) {
    if (first >= p_.c.ns || stop_.load()) {
      done_ = true;
      return;
    }
    const std::int32_t block_end =
        static_cast<std::int32_t>(std::min<std::int64_t>(
            p_.c.ns, (static_cast<std::int64_t>(first) / ECHO_BLOCK + 1) * ECHO_BLOCK));
    formed_.first = first;
    formed_.count = std::min(slots_, block_end - first);
    block_ends_ = formed_.first + formed_.count == block_end;
  }

  void setup(Worker& w, const ArrayKernel& tx_base, const ArrayKernel& rx_base) {
    w.tx.reserve(static_cast<std::size_t>(p_.T));
    for (std::int32_t t = 0; t < p_.T; ++t) {
      w.tx.push_back(tx_base);
      ElementLaws laws;
      laws.focus = FOCUS_UD;
      laws.element_delays = p_.tau.data() + static_cast<std::size_t>(t) * p_.N;
      laws.steer = STEER_OFF;
      laws.apod_on = true;
      laws.apod = APOD_UD;
      laws.weights = p_.weight.data() + static_cast<std::size_t>(t) * p_.N;
      w.tx.back().fire(laws, true);
    }
    w.rx = std::make_unique<ArrayKernel>(rx_base);
    w.column.assign(static_cast<std::size_t>(std::max(p_.L_tx, p_.L_rx)), 0.0);
    if (p_.spectral) {
      w.fft = std::make_unique<WorkArrays>(p_.n_fft);
      if (!w.fft->ok()) throw std::bad_alloc();
    } else {
      w.work.resize(std::max(
          {conv_work_length(p_.L_tx), conv_work_length(p_.L_rx), conv_work_length(p_.q_len)}));
      w.block.resize(static_cast<std::size_t>(p_.q_len) + p_.w.size());
    }
  }

  // Keeps the SIR in w.column (samples on its grid from first): where it is not zero, or as a
  // spectrum; scaled by a (receive SIRs).
  // Only the window's count samples can hold arrivals: one beyond them is a fault.
  void keep(Worker& w, std::int64_t first, std::int32_t count, std::int32_t len, double a,
            Kept& kept, double* data) {
    const double* h = w.column.data();
    for (std::int32_t i = count; i < len; ++i)
      if (h[i] != 0) fault_.store(true);
    if (p_.spectral) {
      kept.k = first;
      kept.len = count;
      if (a != 1)
        for (std::int32_t i = 0; i < count; ++i) w.column[static_cast<std::size_t>(i)] *= a;
      // The spectrum is formed in the worker's own aligned arrays, then kept.
      p_.plans->forward_padded(h, count, w.fft->r1.get(), w.fft->c1.get());
      std::copy_n(&w.fft->c1.get()[0][0], 2 * static_cast<std::size_t>(p_.bins), data);
      return;
    }
    std::int32_t lo = 0, hi = count;
    while (lo < hi && h[lo] == 0) ++lo;
    while (hi > lo && h[hi - 1] == 0) --hi;
    kept.k = first + lo;
    kept.len = hi - lo;
    for (std::int32_t i = lo; i < hi; ++i) data[i - lo] = a * h[i];
  }

  void form(Worker& w, std::int32_t j) {
    const std::int32_t s = formed_.first + j;
    const std::size_t slot = static_cast<std::size_t>(j);
    Kept* tx = formed_.tx.data() + slot * p_.T;
    Kept* rx = formed_.rx.data() + slot * p_.E;
    for (std::int32_t t = 0; t < p_.T; ++t) tx[t] = Kept{};
    for (std::int32_t e = 0; e < p_.E; ++e) rx[e] = Kept{};
    const double a = p_.amplitude(s);
    if (a == 0) return;
    double x, y, z;
    p_.position(s, x, y, z);
    bool any = false;
    for (std::int32_t t = 0; t < p_.T; ++t) {
      SampleWindow win;
      p_.tx_window(x, y, z, t, win);
      if (win.count == 0) continue;
      if (p_.spectral) win = SampleWindow{p_.tx_first, p_.L_tx};
      const double delay = p_.tx_origin + static_cast<double>(win.first) * p_.c.dt;
      if (w.tx[static_cast<std::size_t>(t)](x, y, z, delay, w.column.data(), ERR_IGNORE) != 0)
        fault_.store(true);
      keep(w, win.first, static_cast<std::int32_t>(win.count), p_.L_tx, 1, tx[t],
           formed_.tx_data.data() + (slot * p_.T + t) * formed_.tx_stride);
      any = true;
    }
    for (std::int32_t e = 0; e < p_.E && any; ++e) {
      SampleWindow win;
      p_.rx_window(x, y, z, e, win);
      if (win.count == 0) continue;
      if (p_.spectral) win = SampleWindow{p_.rx_first, p_.L_rx};
      const double delay = static_cast<double>(win.first) * p_.c.dt;
      if (w.rx->element_alone(e, x, y, z, delay, w.column.data(), ERR_IGNORE) != 0)
        fault_.store(true);
      keep(w, win.first, static_cast<std::int32_t>(win.count), p_.L_rx, a, rx[e],
           formed_.rx_data.data() + (slot * p_.E + e) * formed_.rx_stride);
    }
  }

  // Column col = t * E + e of Q: the pairs of the sub-block's scatterers added in order; at the
  // end of a block, the wavelet applied and the result added to RF, and Q cleared.
  void sum(Worker& w, std::int64_t col) {
    const std::int32_t t = static_cast<std::int32_t>(col / p_.E);
    const std::int32_t e = static_cast<std::int32_t>(col % p_.E);
    double* q = q_.data() + static_cast<std::size_t>(col) * q_stride_;
    for (std::int32_t j = 0; j < formed_.count; ++j) {
      const std::size_t slot = static_cast<std::size_t>(j);
      const Kept& tx = formed_.tx[slot * p_.T + t];
      const Kept& rx = formed_.rx[slot * p_.E + e];
      if (tx.len == 0 || rx.len == 0) continue;
      const double* a = formed_.tx_data.data() + (slot * p_.T + t) * formed_.tx_stride;
      const double* b = formed_.rx_data.data() + (slot * p_.E + e) * formed_.rx_stride;
      if (p_.spectral) {
        add_product_bins(reinterpret_cast<const Bin*>(a), reinterpret_cast<const Bin*>(b),
                         reinterpret_cast<Bin*>(q), p_.bins, p_.n_fft);
      } else {
        // The receive SIR, the shorter, as the signal: its rows take the transmit SIR whole.
        conv_column(b, rx.len, a, tx.len, q + (tx.k + rx.k - p_.q_first), Accumulate::Add,
                    w.work.data(), best_isa());
      }
    }
    if (!block_ends_) return;
    // R = w * Q over the Q's span, then RF += R where they meet.
    const std::int64_t r_first = p_.q_first + p_.w_first;
    std::int32_t r_len = p_.q_len + static_cast<std::int32_t>(p_.w.size()) - 1;
    const double* r;
    if (p_.spectral) {
      Bin* c = reinterpret_cast<Bin*>(q);
      multiply_bins(c, p_.w_bins->get(), w.fft->c1.get(), p_.bins, 1.0);
      p_.plans->inverse(w.fft->c1.get(), w.fft->r1.get());
      r = w.fft->r1.get();
    } else {
      conv_column(q, p_.q_len, p_.w.data(), static_cast<std::int32_t>(p_.w.size()),
                  w.block.data(), Accumulate::Set, w.work.data(), best_isa());
      r = w.block.data();
    }
    double* out = rf_ + static_cast<std::size_t>(col) * static_cast<std::size_t>(p_.rf_len);
    const std::int64_t from = std::max(r_first, p_.rf_first);
    const std::int64_t to = std::min(r_first + r_len, p_.rf_first + p_.rf_len);
    for (std::int64_t k = from; k < to; ++k) out[k - p_.rf_first] += r[k - r_first];
    std::fill(q, q + q_stride_, 0.0);
  }

  Plan& p_;
  double* rf_;
  std::int64_t cols_;
  Formed formed_;
  std::vector<double> q_;
  std::size_t q_stride_ = 0;
  std::int32_t slots_ = 1;
  bool done_ = false, block_ends_ = false;
  std::atomic<std::int64_t> next_{0};
  std::atomic<bool> stop_{false}, fault_{false};
};

}  // namespace

void pulse_echo(int nlhs, mxArray* plhs[], const EchoCall& c, std::int32_t cpus) {
  Plan p(c);
  p.E = c.rx.n;
  p.T = c.fire.transmits;
  p.N = c.tx.n;
  const std::size_t nt = static_cast<std::size_t>(p.N) * static_cast<std::size_t>(p.T);
  p.tau.resize(nt);
  p.weight.resize(nt);
  for (std::int32_t t = 0; t < p.T; ++t)
    for (std::int32_t i = 0; i < p.N; ++i) {
      const std::size_t k = static_cast<std::size_t>(t) * p.N + static_cast<std::size_t>(i);
      p.tau[k] = c.fire.delay(i, t);
      p.weight[k] = c.fire.weight(i, t);
      // An element whose firing time or place is not a number reaches no scatterer: it takes
      // no part (as vemba_timewin leaves it out).
      const bool placed = std::isfinite(c.tx.centre(i, 0)) && std::isfinite(c.tx.centre(i, 1)) &&
                          std::isfinite(c.tx.centre(i, 2));
      if (!std::isfinite(p.tau[k]) || !placed) p.weight[k] = 0;
    }
  p.tx_box = cell_bounds(window_surface(c.tx.shape, c.tx.g, c.dx, c.dy));
  p.rx_box = cell_bounds(window_surface(c.rx.shape, c.rx.g, c.dx, c.dy));
  p.tx_origin = c.window ? c.t0 : 0;
  p.spectral = c.alpha != 0;
  plan_wavelet(p);
  plan_windows(p);

  // RF's window: the caller's, or the span of every echo.
  if (c.window) {
    p.rf_first = 0;
    p.rf_len = c.nt;
  } else if (p.q_len > 0) {
    p.rf_first = p.echo_first + p.w_first;
    p.rf_len = p.echo_len + static_cast<std::int32_t>(p.w.size()) - 1;
  }
  const double t0 = c.window ? c.t0 : static_cast<double>(p.rf_first) * c.dt;
  const std::int64_t cols = static_cast<std::int64_t>(p.E) * p.T;
  if (cols > INT32_MAX) host_error(TOO_LONG);
  const OutputMatrix rf(&plhs[0], p.rf_len, static_cast<std::int32_t>(cols));
  if (p.T > 1) {
    const mwSize dims[3] = {p.rf_len, p.E, p.T};
    mxSetDimensions(plhs[0], dims, 3);
  }
  if (nlhs == 2) {
    plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
    mxGetPr(plhs[1])[0] = t0;
  }
  if (p.q_len == 0 || cols == 0 || p.rf_len == 0) return;

  // The SIRs of as many scatterers as the budget holds at a time.
  if (p.spectral) {
    const std::int64_t o = static_cast<std::int64_t>(p.L_tx) + p.L_rx + p.w.size() - 2;
    if (o > INT32_MAX) host_error(TOO_LONG);
    p.plans = std::make_unique<FftPlans>(static_cast<std::int32_t>(o), 1, Rigor::Estimate,
                                         WisdomRequest{});
    p.n_fft = p.plans->length();
    p.bins = p.plans->bins();
    p.w_bins = kernel_spectra(*p.plans, p.w.data(), static_cast<std::int32_t>(p.w.size()), 1);
    if (!p.w_bins->ok()) throw std::bad_alloc();
  }
  const double per_scatterer =
      8.0 * (p.spectral ? 2.0 * p.bins * (p.T + p.E)
                        : static_cast<double>(p.T) * p.L_tx + static_cast<double>(p.E) * p.L_rx);
  const std::int32_t slots = static_cast<std::int32_t>(std::max(
      1.0, std::min<double>(std::min(ECHO_BLOCK, c.ns), ECHO_SIR_BUDGET / per_scatterer)));
  const double q_bytes = 8.0 * static_cast<double>(cols) *
                         (p.spectral ? 2.0 * p.bins : static_cast<double>(p.q_len));
  check_memory(q_bytes + per_scatterer * slots, "the echoes' sums");

  const ArrayKernel tx_base(array_call(c.tx, c, c.v, p.L_tx));
  const ArrayKernel rx_base(array_call(c.rx, c, 1, p.L_rx));
  InterruptGuard guard(plain_guard_messages());
  Echoes echoes(p, rf.column(0), slots);
  const std::int64_t most = std::max<std::int64_t>(std::min(c.ns, slots), cols);
  const std::size_t workers =
      cpus == 0 ? 1 : static_cast<std::size_t>(std::min<std::int64_t>(cpus, most));
  Barrier barrier(workers);
  struct Context {
    Echoes& echoes;
    Barrier& barrier;
    const ArrayKernel& tx;
    const ArrayKernel& rx;
  } ctx{echoes, barrier, tx_base, rx_base};
  auto body = [](void* x, std::size_t) {
    auto& k = *static_cast<Context*>(x);
    k.echoes.run(k.barrier, k.tx, k.rx);
  };
  if (cpus == 0) {
    body(&ctx, 0);
  } else {
    std::atomic<bool> abandon{false};
    detail::run_workers(workers, body, &ctx, abandon);
  }
  guard.finish();
  if (echoes.fault()) host_error("An echo fell outside its window!");
}

}  // namespace vemba
