#include "synthetic.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "console.h"
#include "harness.h"
#include "synthetic_form.h"

namespace vemba {
namespace {

// The lanes of the scalar loop: one double.
struct ScalarLanes {
  using V = double;
  using M = bool;
  static double set(double x) { return x; }
  static double load(const double* p) { return *p; }
  static double sqrt(double x) { return std::sqrt(x); }
  static double lateral(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }
  static double round(double x) { return sample_round(x); }
  static double neg(double x) { return -x; }
  static bool less_equal(double a, double b) { return a <= b; }
  static bool both(bool a, bool b) { return a && b; }
  static double pick(bool m, double yes, double no) { return m ? yes : no; }
};

// Positions gathered for a run of points, and points in a run, at most.
constexpr std::int32_t RUN_POINTS = 64;
// Long loops over positions look at the interrupt flag this often.
constexpr std::size_t POLL = 1 << 16;

PointTerms terms(const SynfocCall& c) {
  return {c.a * 0.5, c.cp, c.dt, static_cast<double>(c.M) - 2};
}

double delay_of(const SynfocCall& c, std::size_t j) {
  return c.delay_per_scan ? c.delays[j] : c.delays[0];
}

}  // namespace

SynfocCall read_synfoc(int nlhs, int nrhs, const mxArray* const prhs[], const char* name,
                       bool threaded) {
  const int inputs = threaded ? 8 : 7;
  const std::string in_msg =
      std::string(name) + " requires " + std::to_string(inputs) + " input arguments!";
  const std::string out_msg = std::string("Too many output arguments for ") + name + "!";
  check_count(nrhs, nlhs, inputs, inputs, 1, in_msg.c_str(), out_msg.c_str());
  SynfocCall c;
  check_double(prhs[0], 1);
  c.bscan = mxGetPr(prhs[0]);
  c.M = mxGetM(prhs[0]);
  c.N = mxGetN(prhs[0]);
  check_double(prhs[1], 2);
  if (mxGetM(prhs[1]) != c.N || mxGetN(prhs[1]) != 3)
    host_error("Arg 2 must be a (number of transducer positions) x 3 matrix!");
  c.positions = mxGetPr(prhs[1]);
  check_double(prhs[2], 3);
  const std::size_t delays = mxGetM(prhs[2]) * mxGetN(prhs[2]);
  if (delays != 1 && delays != c.N)
    host_error(
        "Argument 3 (delay(s)) must be a scalar or a vector with a length equal to the number of "
        "A-scans!");
  c.delays = mxGetPr(prhs[2]);
  c.delay_per_scan = delays != 1;
  c.dt = check_scalar(prhs[3], 4, "Argument 4 (temporal sampling period) must be a scalar");
  c.cp = check_scalar(prhs[4], 5, "Argument 5 (sound speed) must be a scalar!");
  c.no =
      check_points(prhs[5], 6, "Argument 6 must be a (number of observation points) x 3 matrix!");
  c.points = mxGetPr(prhs[5]);
  c.a = check_scalar(prhs[6], 7, "Argument 7 must be a scalar!");
  return c;
}

double synfoc_plain(const SynfocCall& c, double x, double y, double z) {
  const double* xs = c.positions;
  const double* ys = c.positions + c.N;
  const double* zs = c.positions + 2 * c.N;
  double s = 0;
  for (std::size_t j = 0; j < c.N; ++j) {
    const double w = std::sqrt((xs[j] - x) * (xs[j] - x) + (ys[j] - y) * (ys[j] - y));
    if (!(c.a * 0.5 >= w)) continue;
    const double r = std::sqrt((z - zs[j]) * (z - zs[j]) + w * w);
    const double t = ((r * 2) / c.cp * 1000 - delay_of(c, j) * 2) / c.dt;
    const double k = sample_round(t);
    if (!(k >= 2 && k <= static_cast<double>(c.M) - 2)) continue;
    const double f = t - k;
    const double* A = c.bscan + j * c.M + static_cast<std::size_t>(k);
    if (f >= 0) {
      s = s + (1 - f) * A[0];
      s = s + f * A[1];
    } else {
      s = s + (1 + f) * A[0];
      s = s + (-f) * A[-1];
    }
  }
  return s;
}

double synfoc_sum_scalar(const SynfocCall& c, const Candidates& cand, std::size_t k0, std::size_t n,
                         double x, double y, double z, double s) {
  const PointTerms p = terms(c);
  for (std::size_t k = k0; k < k0 + n; ++k) {
    const Reading<ScalarLanes> r =
        read_lanes<ScalarLanes>(p, x, y, z, cand.x[k], cand.y[k], cand.z[k], cand.d[k]);
    if (!r.counts) continue;
    const double* A = c.bscan + cand.column[k];
    s = s + r.w0 * A[static_cast<std::size_t>(r.k)];
    s = s + r.w1 * A[static_cast<std::size_t>(r.other)];
  }
  return s;
}

namespace {

// One point of a chunk with the keys of its order: depth band, x, y, then its index. Points off
// the finite space sort last, each in a run of its own.
struct Ordered {
  bool off;
  double band, x, y;
  std::int32_t i;
  bool operator<(const Ordered& o) const {
    if (off != o.off) return o.off;
    if (band != o.band) return band < o.band;
    if (x != o.x) return x < o.x;
    if (y != o.y) return y < o.y;
    return i < o.i;
  }
};

// Points ordered at a time.
constexpr std::int32_t CHUNK = 1 << 14;

// The positions whose x is a number, in ascending x (ties by index): a run looks for its
// candidates only among those whose x lies near its points. A position whose x is NaN has a
// lateral distance of NaN from every point and never counts, so it can be left out.
struct PositionIndex {
  std::vector<double> x;
  std::vector<std::size_t> j;

  explicit PositionIndex(const SynfocCall& c) {
    std::vector<std::pair<double, std::size_t>> by_x;
    by_x.reserve(c.N);
    for (std::size_t k = 0; k < c.N; ++k)
      if (!std::isnan(c.positions[k])) by_x.emplace_back(c.positions[k], k);
    std::sort(by_x.begin(), by_x.end());
    x.reserve(by_x.size());
    j.reserve(by_x.size());
    for (const auto& e : by_x) {
      x.push_back(e.first);
      j.push_back(e.second);
    }
  }
};

class Imager {
 public:
  Imager(const SynfocCall& c, const PositionIndex& index, Isa isa)
      : c_(c), index_(index), isa_(isa) {
    // A band of some 256 samples of two-way time: 2 / cp * 1000 us per mm of depth.
    depth_ = 256 * c.dt * c.cp / 2000;
    if (!(std::isfinite(depth_) && depth_ > 0)) depth_ = HUGE_VAL;
  }

  // The depth band of z (0 for every z when the bands are not finite). A depth far beyond the
  // bands' range (a tiny band for a tiny dt or cp) is held to the largest finite band either way,
  // so that the bands of any finite points span a number of them (even if not a useful one).
  double band(double z) const {
    if (depth_ == HUGE_VAL) return 0;
    return std::max(-DBL_MAX, std::min(std::floor(z / depth_), DBL_MAX));
  }

  // The points first .. end - 1.
  bool chunk(std::int32_t first, std::int32_t end, double* out, const std::atomic<bool>& abandon) {
    return points(
        end - first, [first](std::int32_t q) { return first + q; }, out, abandon);
  }

  // The points at(0) .. at(count - 1), in the order of their keys, or as they come when they
  // come in a coarse order already (the order changes no value, only how much runs share).
  template <class At>
  bool points(std::int32_t count, At at, double* out, const std::atomic<bool>& abandon,
              bool ordered = false) {
    const std::size_t no = static_cast<std::size_t>(c_.no);
    const double* p = c_.points;
    order_.clear();
    for (std::int32_t q = 0; q < count; ++q) {
      const std::int32_t i = at(q);
      const std::size_t j = static_cast<std::size_t>(i);
      const double x = p[j], y = p[no + j], z = p[2 * no + j];
      const bool off = !(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
      order_.push_back({off, off ? 0 : band(z), off ? 0 : x, off ? 0 : y, i});
    }
    if (!ordered) std::sort(order_.begin(), order_.end());
    for (std::size_t r = 0; r < order_.size();) {
      const std::size_t r_end = run(r);
      std::size_t q = r;
#ifdef VEMBA_X86
      // Two points at a time: their sums are chains of additions that can run side by side.
      if (isa_ == Isa::Avx2 && c_.M <= static_cast<std::size_t>(INT32_MAX)) {
        for (; q + 1 < r_end; q += 2) {
          const std::size_t j1 = static_cast<std::size_t>(order_[q].i);
          const std::size_t j2 = static_cast<std::size_t>(order_[q + 1].i);
          const double p1[3] = {p[j1], p[no + j1], p[2 * no + j1]};
          const double p2[3] = {p[j2], p[no + j2], p[2 * no + j2]};
          synfoc_sum2_avx2(c_, cand_, p1, p2, out[j1], out[j2]);
        }
      }
#endif
      for (; q < r_end; ++q) {
        const std::size_t j = static_cast<std::size_t>(order_[q].i);
        out[j] = sum(p[j], p[no + j], p[2 * no + j]);
      }
      r = r_end;
      if (interrupted() || abandon.load(std::memory_order_relaxed)) return false;
    }
    return true;
  }

 private:
  // Forms the run that starts at order_[r] and gathers its candidates; returns the run's end.
  std::size_t run(std::size_t r) {
    // Consecutive points while their bounding box stays within a quarter of the aperture both
    // ways (then the candidates reach little farther than the points' own positions).
    const double spread = c_.a * 0.25;
    const Ordered& head = order_[r];
    double x_lo = head.x, x_hi = x_lo, y_lo = head.y, y_hi = y_lo;
    std::size_t end = r + 1;
    if (!head.off) {
      while (end < order_.size() && end - r < RUN_POINTS && !order_[end].off) {
        const double x = order_[end].x, y = order_[end].y;
        const double xl = std::min(x_lo, x), xh = std::max(x_hi, x);
        const double yl = std::min(y_lo, y), yh = std::max(y_hi, y);
        if (!(xh - xl <= spread && yh - yl <= spread)) break;
        x_lo = xl, x_hi = xh, y_lo = yl, y_hi = yh;
        ++end;
      }
    }
    // A position is left out when its distance from the box, as computed, exceeds a / 2 by a
    // relative 1e-9: each operation of w and of this distance is correctly rounded, so w, as
    // computed, is then above a / 2 too for every point of the run. NaN leaves nothing out.
    const double limit = c_.a * 0.5 * (1 + 1e-9);
    const double* xs = c_.positions;
    const double* ys = c_.positions + c_.N;
    const double* zs = c_.positions + 2 * c_.N;
    cand_.x.clear();
    cand_.y.clear();
    cand_.z.clear();
    cand_.d.clear();
    cand_.column.clear();
    const auto take = [&](std::size_t j) {
      cand_.x.push_back(xs[j]);
      cand_.y.push_back(ys[j]);
      cand_.z.push_back(zs[j]);
      cand_.d.push_back(delay_of(c_, j));
      cand_.column.push_back(j * c_.M);
    };
    const auto near = [&](std::size_t j) {
      const double ex = std::max(0.0, std::max(x_lo - xs[j], xs[j] - x_hi));
      const double ey = std::max(0.0, std::max(y_lo - ys[j], ys[j] - y_hi));
      return !(std::sqrt(ex * ex + ey * ey) > limit);
    };
    if (head.off || !std::isfinite(limit)) {
      for (std::size_t j = 0; j < c_.N; ++j) {
        if (head.off || near(j)) take(j);
        if (j % POLL == POLL - 1 && interrupted()) break;
      }
      return end;
    }
    // Only positions whose x, as the distance computes it, lies within h of the box can pass:
    // beyond h (at least 2^-500, so that squaring stays exact to a rounding, and a little above
    // the limit) the distance, as computed, exceeds the limit. x_lo - x and x - x_hi, as
    // computed, are monotonic in x, so the positions beyond h on either side are a prefix and a
    // suffix of the ascending order.
    const double h = std::max(limit * (1 + 0x1p-40), 0x1p-500);
    const auto first = std::partition_point(index_.x.begin(), index_.x.end(),
                                            [&](double x) { return x_lo - x > h; });
    const auto last =
        std::partition_point(first, index_.x.end(), [&](double x) { return !(x - x_hi > h); });
    near_.clear();
    for (auto k = first; k != last; ++k) {
      const std::size_t j = index_.j[static_cast<std::size_t>(k - index_.x.begin())];
      if (near(j)) near_.push_back(j);
      if (near_.size() % POLL == POLL - 1 && interrupted()) break;
    }
    // Each point's sum runs in position order.
    if (!std::is_sorted(near_.begin(), near_.end())) std::sort(near_.begin(), near_.end());
    for (const std::size_t j : near_) take(j);
    return end;
  }

  double sum(double x, double y, double z) {
#ifdef VEMBA_X86
    // The vector loop takes sample indexes as 32-bit numbers.
    if (isa_ == Isa::Avx2 && c_.M <= static_cast<std::size_t>(INT32_MAX))
      return synfoc_sum_avx2(c_, cand_, x, y, z);
#endif
    // In stretches, so that an interrupt ends a point of very many candidates.
    double s = 0;
    for (std::size_t k = 0; k < cand_.size(); k += POLL) {
      s = synfoc_sum_scalar(c_, cand_, k, std::min(POLL, cand_.size() - k), x, y, z, s);
      if (interrupted()) break;
    }
    return s;
  }

  SynfocCall c_;
  const PositionIndex& index_;
  Isa isa_;
  std::vector<std::size_t> near_;
  double depth_;
  std::vector<Ordered> order_;
  Candidates cand_;
};

// Cells of the coarse order, at most.
constexpr std::int32_t MAX_CELLS = 1024;

// The finite points' extent.
struct Extent {
  double x_lo = HUGE_VAL, x_hi = -HUGE_VAL, band_lo = HUGE_VAL, band_hi = -HUGE_VAL;
};

// The coarse order of the threaded image: cells of depth bands (grouped when there are many)
// by strips of x about a quarter aperture wide (fewer when the cells would be too many), the
// points off the finite space in a cell of their own at the end.
struct Grid {
  double x_lo = 0, x_width = 1, band_lo = 0, band_group = 1;
  std::int32_t x_cells = 1, band_cells = 1;

  Grid() = default;
  Grid(const Extent& e, double a) {
    if (!(e.x_lo <= e.x_hi)) return;  // no finite point
    band_lo = e.band_lo;
    const double bands = e.band_hi - e.band_lo + 1;
    band_cells = static_cast<std::int32_t>(std::min<double>(bands, MAX_CELLS));
    band_group = bands / band_cells;
    const double span = e.x_hi - e.x_lo;
    const double strips = a > 0 && span > 0 ? std::ceil(span / (a / 4)) : 1;
    x_cells = static_cast<std::int32_t>(
        std::max<double>(1, std::min<double>(strips, MAX_CELLS / band_cells)));
    x_lo = e.x_lo;
    x_width = span / x_cells;
  }
  std::int32_t count() const { return band_cells * x_cells + 1; }
  // The cell of a point (band as the imager gives it).
  std::int32_t cell(bool off, double band, double x) const {
    if (off) return band_cells * x_cells;
    const auto index = [](double v, std::int32_t n) {
      return v >= 0 ? static_cast<std::int32_t>(std::min<double>(v, n - 1)) : 0;
    };
    return index((band - band_lo) / band_group, band_cells) * x_cells +
           index((x - x_lo) / x_width, x_cells);
  }
};

bool off_space(const SynfocCall& c, std::size_t j) {
  const std::size_t no = static_cast<std::size_t>(c.no);
  return !(std::isfinite(c.points[j]) && std::isfinite(c.points[no + j]) &&
           std::isfinite(c.points[2 * no + j]));
}

// synfoc_p's workers. A fixed slice of points each would leave each worker a narrow strip of
// the image (whatever order the caller gave the points in) and so far less reuse of what it
// reads than one imager over the whole; and a call lasts only milliseconds, so a worker that
// starts late or loses its core for a while would hold up all of it. So the points are first
// put in a coarse order of depth bands and x strips (a counting sort over parts of the points,
// each part counted and then placed by whichever worker takes it, so that no worker waits for
// the last one to start), then the workers take pieces of that order from a shared counter,
// large at first and smaller towards the end. Which worker images a point does not change its
// value. A worker that bails out names its fixed slice.
void image_threaded(const SynfocCall& call, double* out, Isa isa, std::int32_t cpus) {
  const PositionIndex index(call);
  struct Context {
    const SynfocCall* call;
    const PositionIndex* index;
    double* out;
    Isa isa;
    std::vector<Slice> slices;  // the bail-out lines' slices
    std::vector<Slice> parts;   // the parts of the counting sort
    Grid grid;
    std::vector<std::int32_t> counts;  // per part and cell; then where the part's next goes
    std::vector<std::int32_t> cells;   // per point
    std::vector<std::int32_t> order;   // points in the coarse order
    std::atomic<std::int64_t> counting{0}, counted{0}, placing{0}, placed{0}, next{0};
    std::atomic<bool> summed{false};
    std::atomic<bool> abandon{false};
  } ctx;
  ctx.call = &call;
  ctx.index = &index;
  ctx.out = out;
  ctx.isa = isa;
  ctx.slices = partition(call.no, cpus);
  const std::size_t workers = ctx.slices.size();
  ctx.parts =
      partition(call.no, static_cast<std::int32_t>(std::min<std::size_t>(4 * workers, 1024)));
  {
    const Imager bands(call, index, isa);
    Extent e;
    const std::size_t no = static_cast<std::size_t>(call.no);
    for (std::size_t j = 0; j < no; ++j) {
      if (off_space(call, j)) continue;
      const double b = bands.band(call.points[2 * no + j]);
      e.x_lo = std::min(e.x_lo, call.points[j]), e.x_hi = std::max(e.x_hi, call.points[j]);
      e.band_lo = std::min(e.band_lo, b), e.band_hi = std::max(e.band_hi, b);
    }
    ctx.grid = Grid(e, call.a);
  }
  ctx.counts.resize(ctx.parts.size() * static_cast<std::size_t>(ctx.grid.count()));
  ctx.cells.resize(static_cast<std::size_t>(call.no));
  ctx.order.resize(static_cast<std::size_t>(call.no));
  detail::run_workers(
      workers,
      [](void* p, std::size_t t) {
        auto& x = *static_cast<Context*>(p);
        try {
          const SynfocCall& c = *x.call;
          const std::size_t no = static_cast<std::size_t>(c.no), n = x.slices.size();
          const std::size_t parts = x.parts.size(),
                            cells = static_cast<std::size_t>(x.grid.count());
          const double* pz = c.points + 2 * no;
          Imager imager(c, *x.index, x.isa);
          // Waits until counter reaches target, unless the call is abandoned.
          const auto until = [&x](const std::atomic<std::int64_t>& counter, std::int64_t target) {
            while (counter.load(std::memory_order_acquire) < target) {
              if (x.abandon.load(std::memory_order_relaxed)) return false;
              std::this_thread::yield();
            }
            return true;
          };
          // Count: the cells of each part's points.
          for (std::int64_t k; (k = x.counting.fetch_add(1)) < static_cast<std::int64_t>(parts);) {
            const Slice s = x.parts[static_cast<std::size_t>(k)];
            std::int32_t* mine = x.counts.data() + static_cast<std::size_t>(k) * cells;
            for (std::int32_t i = s.first_point; i < s.end_point; ++i) {
              const std::size_t j = static_cast<std::size_t>(i);
              const bool o = off_space(c, j);
              const std::int32_t cell = x.grid.cell(o, o ? 0 : imager.band(pz[j]), c.points[j]);
              x.cells[j] = cell;
              ++mine[cell];
            }
            // The last part counted turns the counts into where each part's points go: after
            // those of every earlier cell and, within their cell, after those of earlier parts.
            if (x.counted.fetch_add(1, std::memory_order_acq_rel) + 1 ==
                static_cast<std::int64_t>(parts)) {
              std::int64_t before = 0;
              for (std::size_t cell = 0; cell < cells; ++cell)
                for (std::size_t q = 0; q < parts; ++q) {
                  std::int32_t& v = x.counts[q * cells + cell];
                  const std::int32_t count = v;
                  v = static_cast<std::int32_t>(before);
                  before += count;
                }
              x.summed.store(true, std::memory_order_release);
            }
          }
          while (!x.summed.load(std::memory_order_acquire)) {
            if (x.abandon.load(std::memory_order_relaxed)) return;
            std::this_thread::yield();
          }
          // Place: each part's points into the order.
          for (std::int64_t k; (k = x.placing.fetch_add(1)) < static_cast<std::int64_t>(parts);) {
            const Slice s = x.parts[static_cast<std::size_t>(k)];
            std::int32_t* place = x.counts.data() + static_cast<std::size_t>(k) * cells;
            for (std::int32_t i = s.first_point; i < s.end_point; ++i)
              x.order[static_cast<std::size_t>(place[x.cells[static_cast<std::size_t>(i)]]++)] = i;
            x.placed.fetch_add(1, std::memory_order_acq_rel);
          }
          if (!until(x.placed, static_cast<std::int64_t>(parts))) return;
          // Pieces of a share of what is left, down to a few runs.
          const std::int64_t least = 256;
          for (;;) {
            std::int64_t first = x.next.load(std::memory_order_relaxed), size;
            do {
              if (first >= c.no) return;
              size = std::min<std::int64_t>(
                  c.no - first, std::max<std::int64_t>(least, (c.no - first) / (2 * n)));
            } while (!x.next.compare_exchange_weak(first, first + size));
            const std::int32_t* piece = x.order.data() + first;
            if (!imager.points(
                    static_cast<std::int32_t>(size), [piece](std::int32_t q) { return piece[q]; },
                    x.out, x.abandon, true))
              break;
          }
          if (x.abandon.load()) return;
          const Slice s = x.slices[t];
          char line[96];
          std::snprintf(line, sizeof line, "Thread for observation points %d -> %d bailing out!\n",
                        s.first_point + 1, s.end_point);
          console_print(line);
        } catch (...) {
          // The others may be waiting for what this worker took on.
          x.abandon.store(true);
          throw;
        }
      },
      &ctx, ctx.abandon);
}

}  // namespace

bool image_points(const SynfocCall& call, std::int32_t first, std::int32_t end, double* out,
                  Isa isa, const std::atomic<bool>& abandon) {
  const PositionIndex index(call);
  Imager imager(call, index, isa);
  for (std::int32_t k = first; k < end; k += std::min(CHUNK, end - k))
    if (!imager.chunk(k, k + std::min(CHUNK, end - k), out, abandon)) return false;
  return true;
}

void run_synfoc(mxArray* plhs[], const SynfocCall& call, std::int32_t cpus) {
  const OutputMatrix image(&plhs[0], call.no, 1);
  double* out = image.column(0);
  InterruptGuard guard(plain_guard_messages());
  const Isa isa = best_isa();
  if (cpus == 0) {
    const std::atomic<bool> never{false};
    image_points(call, 0, call.no, out, isa, never);
  } else {
    image_threaded(call, out, isa, cpus);
  }
  guard.finish();
}

}  // namespace vemba
