// Benchmarks of the discretised piston and array plug-ins through the standalone host, on fixed
// workloads.
//
// Workloads (every one: 1000 points on the line z = 30 mm, y = 0, x = -15 .. 15 mm, but z = 40 mm
// for the caps, delay 0, v = 1 m/s, cp = 1500 m/s, alpha = 0, dt = 0.01 us, nt = 4000; each is
// named in full in its rows):
//   vembarect     10 x 10 mm piston, dx = dy = 0.05 mm (200 x 200 cells)
//   vembacirc     disc of R = 5 mm, dx = dy = 0.05 mm
//   vembaline     line of a = 10 mm, dx = 0.0005 mm (20,000 segments), dy = 0.05 mm
//   vembarect_f   the vembarect piston focused "xy" at F = 30 mm
//   vembacirc_f   the vembacirc disc focused "xy" at F = 30 mm
//   vembasphere_f the concave cap of R = 5 mm, Rcurv = 30 mm, dx = dy = 0.05 mm; its points on
//                 z = 40 mm, as z = 30 mm is its centre of curvature's depth
//   vembasphere_d the convex cap of the same sizes, on the same points
//   vembacylind_f the concave cylinder [a b R] = [10 10 30] mm, dx = dy = 0.05 mm, points on
//                 z = 30 mm (its axis: y = 0, z = 30 mm)
//   vembacylind_d the convex cylinder of the same sizes, on the same points
//   long          each of the nine with cells 5 times finer (dx = dy = 0.01 mm, the line's dx =
//                 0.0001 mm): 25 times the cells for the same output, so that creating and
//                 paging in the output matrix does not dominate; the twins are held against
//                 independent processes on these, and for information on the others too.
//   attenuated    the 10 x 10 mm piston with dx = dy = 0.5 mm (20 x 20 cells), 10 points on that
//                 line, alpha = 0.5 dB/(cm MHz): vembarect.
//   attenuation   the 10 x 10 mm piston, alpha = 0.5 dB/(cm MHz), dt = 0.01 us, nt = 1000, delay
//                 18 us (the arrivals at samples 200 .. 630), 20 points on that line; dx = dy =
//                 0.5 mm (400 cells) and 0.05 mm (40,000 cells), the latter also with alpha = 0.
//
// The array plug-ins (200 points on the line z = 30 mm, y = 0, x = -15 .. 15 mm, delay 0,
// v = 1 m/s, cp = 1500 m/s, alpha = 0, dt = 0.01 us, nt = 4000):
//   vemba_arr_rect     32 elements of 0.3 x 5 mm at a 0.4 mm pitch along x, focused "x" at
//                      F = 30 mm, steered "x" at 5 degrees, apodized "gauss" with p = 1,
//                      dx = dy = 0.05 mm
//   vemba_arr_circ     32 discs of R = 0.5 mm at a 1.2 mm pitch, the same laws and cells
//   vemba_arr_cylind_f 32 concave cylinders of [a b R] = [0.3 5 20] mm at a 0.4 mm pitch, the
//                      same laws and cells
//   vemba_arr_annu     a centre disc of 1 mm and five rings of 0.8 mm with kerfs of 0.2 mm (radii
//                      1, 1.2, 2, ..., 5.2, 6 mm), focused "on" at F = 30 mm, apodized "gauss"
//                      with p = 1, dx = dy = 0.02 mm
// Each has one workload: serial, plain, the twin on every core and as many processes.
//   vemba_arr_rect (pulse echo) 64 elements of 0.25 x 5 mm at a 0.3 mm pitch fired "ud" with the
//                      delays of a plane wave at 8 degrees, cp = 1540 m/s, dx = dy = 0.05 mm,
//                      dt = 0.01 us, 200 points at x = -8 .. 8 mm, z = 10 .. 30 mm, each with its
//                      own delay and nt holding every arrival: where a cell's footprint spans 3
//                      to 5 samples. Serial rows under the point and the footprint model.
//
// Rows (<f> being one of the nine families above or one of the four arrays):
//   <f>_serial/...            the serial plug-in called by name, one call per iteration.
//   <f>_plain_scalar/...      the plain scalar cell loop (CellKernel with Isa::Scalar, the
//                             reference the vector loop matches bit for bit) on one thread, over
//                             the same surface and points, into one reused column of nt samples:
//                             no output matrix, no host. For an array, the plug-in's own driver
//                             (ArrayKernel or AnnularKernel) built with Isa::Scalar, its element
//                             columns and all. Serial over plain is what the run-time chosen
//                             vector loop gains on one core (a little less than the loop alone,
//                             since the serial row also pays for its output matrix).
//   <f>_p_<n>threads/...      the threaded twin on n threads; n = 1, 2, 4, 8 for vembarect_p, and
//   <f>_p_<n>threads_all_cores/...   n = every core for each twin.
//   <f>_serial_<n>_processes/...     n = every core independent processes, forked for the row,
//                             each making the same number of serial calls (enough for >= 1 s of a
//                             lone call, "calls_each") at once. Time is the wall time from their
//                             common start to the last one's exit; cells_per_second is n x calls
//                             x cells over it: what this machine sustains on all cores when
//                             nothing is shared. The twin's all-cores rate over it is the
//                             threaded harness's efficiency against that limit. The families
//                             have these rows on both their workloads, the arrays on theirs.
//   anrect/...                the closed-form rectangular SIR at the vembarect workload's points
//                             (its rate counted in that workload's cells, so that vembarect's
//                             rate over it is anrect's share of vembarect's time, printed).
//   vembarect_serial_attenuated/...  the attenuated workload, also as seconds_per_cell.
//   vembarect_attenuation_serial/..., vembarect_attenuation_plain_cell_by_cell_fftw/...,
//   vembarect_attenuation_plain_cell_by_cell_host_ifft/...  the attenuation workloads: the serial
//                             plug-in (its cells gathered into one spectrum per point); the kernel
//                             with one pulse per cell, inverted by a single-threaded in-process
//                             FFTW plan (on one thread, one reused column); and the model written
//                             out cell by cell, each cell's bins in full and an nt x 1 complex host
//                             array inverted by the host's "ifft", modelled as a host runs it
//                             (FFTW's complex transform with a plan kept for the size, the 1 / n
//                             scaling, a new complex array out; the standalone host's own "ifft"
//                             is a direct sum, a reference far slower than any host's). With
//                             seconds_per_cell; at 0.05 mm the serial plug-in with alpha = 0 too.
//   synfoc_serial/..., synfoc_plain_every_position/..., synfoc_p_<n>threads_all_cores/...,
//   synfoc_serial_<n>_processes/...  synthetic aperture focusing: a line scan of 2,000 positions
//                             along x (-100 .. 99.9 mm, y = z = 0), A-scans of 4,000 samples
//                             (dt = 0.025 us, cp = 1500 m/s, a fixed pseudo-random B-scan), a
//                             20 mm aperture and a 200 x 200 image (x = -99.5 .. 99.5 mm by 1 mm,
//                             z = 5 .. 70 mm), its points in the order of Octave's meshgrid (down
//                             the depth first). The plain row is the loop over every position for
//                             every point (the reference the plug-ins match bit for bit). Their
//                             counter is positions_per_second: points x positions over the time.
//   divide_sqrt_ceiling       the kernel's divisions and square roots for independent cells, with
//                             no memory traffic, on 1 .. all threads at once: how far this machine
//                             scales that arithmetic at all (processors that share a divider do
//                             not add to it).
//
// Counters: cells_per_second (points x cells of the surface, per second of wall time; a curved
// surface's hidden cells count, as the loop forms them all; for an array the cells of all its
// elements, for the annular array those of every radius's whole disc, as the driver forms a ring
// from two discs) and, where named, seconds_per_cell; the process rows add processes and
// calls_each. The parallel efficiency on n threads is the n-thread rate over n times the
// one-thread rate.
//
// After the rows, tables on stdout: per family and array the serial and plain rates and their
// ratio, and per twin the all-cores and the independent-processes rates and their ratio (in three
// blocks: the families' long and short workloads, then the arrays), the serial rates of the two
// cell models, and the attenuation rows against their targets. Rows left out by --benchmark_filter
// show as "-".
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "annular.h"
#include "arrays.h"
#include "cell_model.h"
#include "pistons.h"
#include "standalone.h"
#include "synthetic.h"

namespace {

enum class Kind { Rect, Circ, Line, RectF, CircF, SphereF, SphereD, CylindF, CylindD };

struct Workload {
  std::string plugin;  // the serial plug-in; the twin is plugin + "_p"
  std::string label;
  Kind kind;
  double size1, size2, size3;  // sides a, b; radius R; length a; R, Rcurv; or a, b, R
  double dx, dy, dt, nt;
  std::size_t points;
  double alpha;
  double F;  // focal distance of the focused families ("xy")
  double z;  // depth of the line of points
  double delay = 0;
};

const std::vector<Workload> kFamilies = {
    {"vembarect", "piston10x10mm_dx0.05mm_dt0.01us_nt4000_1000pts", Kind::Rect, 10, 10, 0, 0.05,
     0.05, 0.01, 4000, 1000, 0, 0, 30},
    {"vembacirc", "disc_R5mm_dx0.05mm_dt0.01us_nt4000_1000pts", Kind::Circ, 5, 0, 0, 0.05, 0.05,
     0.01, 4000, 1000, 0, 0, 30},
    {"vembaline", "line10mm_dx0.0005mm_dy0.05mm_dt0.01us_nt4000_1000pts", Kind::Line, 10, 0, 0,
     0.0005, 0.05, 0.01, 4000, 1000, 0, 0, 30},
    {"vembarect_f", "piston10x10mm_xy_F30mm_dx0.05mm_dt0.01us_nt4000_1000pts", Kind::RectF, 10, 10,
     0, 0.05, 0.05, 0.01, 4000, 1000, 0, 30, 30},
    {"vembacirc_f", "disc_R5mm_xy_F30mm_dx0.05mm_dt0.01us_nt4000_1000pts", Kind::CircF, 5, 0, 0,
     0.05, 0.05, 0.01, 4000, 1000, 0, 30, 30},
    // The caps' points lie on z = 40 mm: z = 30 mm is the concave cap's centre of curvature.
    {"vembasphere_f", "concave_cap_R5mm_Rcurv30mm_z40mm_dx0.05mm_dt0.01us_nt4000_1000pts",
     Kind::SphereF, 5, 30, 0, 0.05, 0.05, 0.01, 4000, 1000, 0, 0, 40},
    {"vembasphere_d", "convex_cap_R5mm_Rcurv30mm_z40mm_dx0.05mm_dt0.01us_nt4000_1000pts",
     Kind::SphereD, 5, 30, 0, 0.05, 0.05, 0.01, 4000, 1000, 0, 0, 40},
    {"vembacylind_f", "concave_cylinder10x10mm_R30mm_dx0.05mm_dt0.01us_nt4000_1000pts",
     Kind::CylindF, 10, 10, 30, 0.05, 0.05, 0.01, 4000, 1000, 0, 0, 30},
    {"vembacylind_d", "convex_cylinder10x10mm_R30mm_dx0.05mm_dt0.01us_nt4000_1000pts",
     Kind::CylindD, 10, 10, 30, 0.05, 0.05, 0.01, 4000, 1000, 0, 0, 30},
};
// The same surfaces in cells 5 times finer (25 times the cells for the same output): the
// workload on which the twins are held against independent processes, long enough per output
// sample that creating and paging in the output matrix does not dominate.
std::vector<Workload> long_workloads() {
  std::vector<Workload> v = kFamilies;
  for (Workload& w : v) {
    const std::string from = w.kind == Kind::Line ? "dx0.0005mm" : "dx0.05mm";
    const std::string to = w.kind == Kind::Line ? "dx0.0001mm" : "dx0.01mm";
    w.label.replace(w.label.find(from), from.size(), to);
    w.dx = w.kind == Kind::Line ? 0.0001 : 0.01;
    if (w.kind != Kind::Line) w.dy = 0.01;
  }
  return v;
}
const std::vector<Workload> kLong = long_workloads();

// The vembarect piston with coarser cells, fewer points and attenuation.
Workload attenuated() {
  Workload w = kFamilies[0];
  w.label = "alpha0.5_piston10x10mm_dx0.5mm_dt0.01us_nt4000_10pts";
  w.dx = w.dy = 0.5;
  w.points = 10;
  w.alpha = 0.5;
  return w;
}
const Workload kAttenuated = attenuated();

// The attenuation workloads: the vembarect piston, nt = 1000 from 18 us on, 20 points.
Workload attenuation(double d, double alpha) {
  Workload w = kFamilies[0];
  char label[96];
  std::snprintf(label, sizeof label, "alpha%g_piston10x10mm_dx%gmm_dt0.01us_nt1000_delay18us_20pts",
                alpha, d);
  w.label = label;
  w.dx = w.dy = d;
  w.nt = 1000;
  w.points = 20;
  w.alpha = alpha;
  w.delay = 18;
  return w;
}
const Workload kCoarse = attenuation(0.5, 0.5), kFine = attenuation(0.05, 0.5),
               kFineUnattenuated = attenuation(0.05, 0);

// The arguments of one call: points on z = w.z, y = 0, x = -15 .. 15 mm, then the family's own.
struct Arguments {
  std::vector<standalone::Array> owned;
  std::vector<const mxArray*> list;

  Arguments(const Workload& w, int cpus) {
    const std::size_t n = w.points;
    std::vector<double> p(3 * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      p[i] = n > 1 ? -15 + 30 * static_cast<double>(i) / static_cast<double>(n - 1) : 0;
      p[2 * n + i] = w.z;
    }
    add(standalone::matrix(n, 3, p));
    switch (w.kind) {
      case Kind::Rect:
      case Kind::RectF:
      case Kind::SphereF:
      case Kind::SphereD:
        add(standalone::row({w.size1, w.size2}));
        break;
      case Kind::CylindF:
      case Kind::CylindD:
        add(standalone::row({w.size1, w.size2, w.size3}));
        break;
      default:
        add(standalone::scalar(w.size1));
    }
    add(standalone::row({w.dx, w.dy, w.dt, w.nt}));
    add(standalone::scalar(w.delay));
    add(standalone::row({1, 1500, w.alpha}));
    if (w.kind == Kind::RectF || w.kind == Kind::CircF) {
      add(standalone::text("xy"));
      add(standalone::scalar(w.F));
    }
    if (cpus > 0) add(standalone::scalar(cpus));
  }
  void add(standalone::Array a) {
    list.push_back(a.get());
    owned.push_back(std::move(a));
  }
};

// The arguments read as the serial plug-in reads them.
vemba::Piston read_piston(const Workload& w, const Arguments& a) {
  const mxArray* const* prhs = a.list.data();
  switch (w.kind) {
    case Kind::Rect:
      return vemba::read_rect(prhs, "Argument 2 must be a vector of length 2!");
    case Kind::Circ:
      return vemba::read_circ(prhs);
    case Kind::Line:
      return vemba::read_line(prhs);
    case Kind::RectF:
      return vemba::read_rect_f(prhs);
    case Kind::CircF:
      return vemba::read_circ_f(prhs);
    case Kind::SphereF:
      return vemba::read_sphere(prhs, vemba::Lift::Concave);
    case Kind::SphereD:
      return vemba::read_sphere(prhs, vemba::Lift::Convex);
    case Kind::CylindF:
      return vemba::read_cylind(prhs, vemba::Lift::Concave);
    case Kind::CylindD:
      return vemba::read_cylind(prhs, vemba::Lift::Convex);
  }
  return {};
}

// The cells of a surface, as its loop forms them.
std::size_t surface_cells(const vemba::SurfaceLayout& layout) {
  const vemba::Surface s(layout);
  vemba::Surface::Scratch scratch;
  std::size_t n = 0;
  s.visit(scratch, [&n](const vemba::RowCells& row) {
    n += row.n;
    return true;
  });
  return n;
}

// Points x cells of one call, the cells counted off the surface the plug-in builds.
double cells(const Workload& w) {
  const Arguments a(w, 0);
  return static_cast<double>(w.points) *
         static_cast<double>(surface_cells(read_piston(w, a).surface));
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Calls the plug-in name with the arguments once per iteration; cells: points x cells of one call.
void calls(benchmark::State& state, const std::string& name,
           const std::vector<const mxArray*>& list, double cells, bool per_cell) {
  for (auto _ : state) {
    standalone::Call c = standalone::call(name, 1, list);
    if (c.failed) {
      state.SkipWithError(("the call failed: " + c.error).c_str());
      break;
    }
    benchmark::DoNotOptimize(c.out[0].get());
  }
  const double done = cells * static_cast<double>(state.iterations());
  state.counters["cells_per_second"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  if (per_cell)
    state.counters["seconds_per_cell"] =
        benchmark::Counter(done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// anrect on the points and the piston of a rectangle workload, its rate counted in that
// workload's cells: the rate of vembarect over this one is the closed form's share of its time.
void closed_form(benchmark::State& state, const Workload& w) {
  const Arguments a(w, 0);
  std::vector<standalone::Array> own;
  own.push_back(standalone::row({w.size1, w.size2}));
  own.push_back(standalone::row({w.dt, w.nt}));
  own.push_back(standalone::row({1, 1500}));
  const std::vector<const mxArray*> list = {a.list[0], own[0].get(), own[1].get(), a.list[3],
                                            own[2].get()};
  calls(state, "anrect", list, cells(w), false);
}

// cpus 0: the serial plug-in; else its twin on that many threads.
// The footprint cell model for the life of the object (the point model again after it).
struct Footprint {
  Footprint() { vemba::set_cell_model(vemba::CellModel::Footprint); }
  ~Footprint() { vemba::set_cell_model(vemba::CellModel::Point); }
};

void run(benchmark::State& state, const Workload& w, int cpus) {
  const Arguments args(w, cpus);
  calls(state, cpus == 0 ? w.plugin : w.plugin + "_p", args.list, cells(w), w.alpha != 0);
}

// A plug-in's per-point kernel over the points, one column of nt samples reused.
template <class Kernel>
void kernel_points(benchmark::State& state, Kernel& kernel, const vemba::SirArgs& args,
                   double cells) {
  const double* pts = args.points;
  const std::int32_t no = args.no;
  std::vector<double> h(static_cast<std::size_t>(args.nt));
  for (auto _ : state) {
    for (std::int32_t i = 0; i < no; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      if (kernel(pts[j], pts[no + j], pts[2 * no + j], args.delay[i], h.data(), vemba::ERR_STOP) !=
          0) {
        state.SkipWithError("a cell fell outside the column");
        return;
      }
      benchmark::DoNotOptimize(h.data());
    }
    benchmark::ClobberMemory();
  }
  state.counters["cells_per_second"] = benchmark::Counter(
      cells * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The plain scalar cell loop over the same points, one column reused.
void plain(benchmark::State& state, const Workload& w) {
  const Arguments args(w, 0);
  const vemba::Piston p = read_piston(w, args);
  vemba::CellKernel kernel = p.kernel(vemba::Isa::Scalar);
  kernel_points(state, kernel, p.args, cells(w));
}

// The piston kernel with one attenuated pulse per cell (a single-threaded in-process FFTW plan).
void cell_by_cell_fftw(benchmark::State& state, const Workload& w) {
  const Arguments args(w, 0);
  const vemba::Piston p = read_piston(w, args);
  vemba::CellKernel kernel = p.kernel(vemba::best_isa(), vemba::AttPath::Pulses);
  kernel_points(state, kernel, p.args, cells(w));
  state.counters["seconds_per_cell"] =
      benchmark::Counter(cells(w) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The host's "ifft" of an n x 1 complex array as a matrix host runs it: FFTW's complex backward
// transform with a plan kept for the size, scaled by 1 / n into a new complex array.
class HostIfft {
 public:
  explicit HostIfft(std::size_t n) : n_(n) {
    in_ = fftw_alloc_complex(n);
    out_ = fftw_alloc_complex(n);
    plan_ = fftw_plan_dft_1d(static_cast<int>(n), in_, out_, FFTW_BACKWARD, FFTW_ESTIMATE);
  }
  ~HostIfft() {
    fftw_destroy_plan(plan_);
    fftw_free(in_);
    fftw_free(out_);
  }
  HostIfft(const HostIfft&) = delete;
  HostIfft& operator=(const HostIfft&) = delete;
  mxArray* operator()(const mxArray* x) {
    const double* re = mxGetPr(x);
    const double* im = mxGetPi(x);
    for (std::size_t k = 0; k < n_; ++k) {
      in_[k][0] = re[k];
      in_[k][1] = im[k];
    }
    fftw_execute(plan_);
    mxArray* y = mxCreateDoubleMatrix(static_cast<mwSize>(n_), 1, mxCOMPLEX);
    double* yr = mxGetPr(y);
    double* yi = mxGetPi(y);
    const double scale = 1.0 / static_cast<double>(n_);
    for (std::size_t k = 0; k < n_; ++k) {
      yr[k] = out_[k][0] * scale;
      yi[k] = out_[k][1] * scale;
    }
    return y;
  }

 private:
  std::size_t n_;
  fftw_complex* in_;
  fftw_complex* out_;
  fftw_plan plan_;
};

// One cell's attenuated pulse as the model writes it out: three zeroed buffers of nt + 1
// doubles, every bin and its conjugate, an nt x 1 complex host array inverted by the host's
// "ifft", the real part scaled by A and added into h.
void model_pulse(double alpha, double r, std::int32_t it, double dt, double* h, std::int32_t nt,
                 double A, HostIfft& ifft) {
  const double pi = 4 * std::atan(1.0);
  const std::size_t n = static_cast<std::size_t>(nt);
  double* Re = static_cast<double*>(std::calloc(n + 1, sizeof(double)));
  double* Im = static_cast<double*>(std::calloc(n + 1, sizeof(double)));
  double* time = static_cast<double*>(std::calloc(n + 1, sizeof(double)));
  const double a = alpha / 86860, r_m = r / 1000, dt_s = dt / 1000000, t_s = it * dt_s;
  Re[0] = 1;
  Im[0] = 0;
  for (std::int32_t i = 1; i <= nt / 2; ++i) {
    const double w = (2 * pi / nt) * i * (1 / dt_s);
    const double mag = std::exp(-(a * r_m) * w / (2 * pi));
    const double L = std::log(1 / (w * (dt_s * 0.95 / pi)));
    const double phase = -(w * r_m * a / (pi * pi) * L) - w * t_s;
    Re[i] = std::cos(phase) * mag;
    Re[nt - i] = std::cos(phase) * mag;
    Im[i] = std::sin(phase) * mag;
    Im[nt - i] = -(std::sin(phase) * mag);
  }
  mxArray* x = mxCreateDoubleMatrix(nt, 1, mxCOMPLEX);
  std::memcpy(mxGetPr(x), Re, n * sizeof(double));
  std::memcpy(mxGetPi(x), Im, n * sizeof(double));
  mxArray* y = ifft(x);
  std::memcpy(time, mxGetPr(y), n * sizeof(double));
  mxDestroyArray(x);
  mxDestroyArray(y);
  for (std::size_t k = 0; k < n; ++k) h[k] = A * time[k] + h[k];
  std::free(Re);
  std::free(Im);
  std::free(time);
}

// The vembarect model cell by cell, each cell's pulse through the host's "ifft", over the points,
// one column reused; checked once against the plug-in (1e-10 of each column's largest sample).
void cell_by_cell_host_ifft(benchmark::State& state, const Workload& w) {
  const Arguments args(w, 0);
  const vemba::Piston p = read_piston(w, args);
  const vemba::Surface surface(p.surface);
  const vemba::SirArgs& a = p.args;
  HostIfft ifft(static_cast<std::size_t>(a.nt));
  const double pi = 4 * std::atan(1.0);
  std::vector<double> h(static_cast<std::size_t>(a.nt));
  const auto point = [&](std::int32_t i) {
    const std::size_t j = static_cast<std::size_t>(i), no = static_cast<std::size_t>(a.no);
    const double x = a.points[j], y = a.points[no + j], z = a.points[2 * no + j];
    std::fill(h.begin(), h.end(), 0.0);
    vemba::Surface::Scratch scratch;
    surface.visit(scratch, [&](const vemba::RowCells& row) {
      for (std::size_t k = 0; k < row.n; ++k) {
        const double xs = row.xs[k];
        const double r = std::sqrt(((x - xs) * (x - xs) + (y - row.ys) * (y - row.ys)) + z * z);
        const double t = vemba::sample_round((r * 1000 / a.cp - a.delay[i]) / a.dt);
        const double A = (a.dx * a.dy * a.v) / (2 * pi * r) / a.dt * 1000;
        model_pulse(a.alpha, r, static_cast<std::int32_t>(t), a.dt, h.data(), a.nt, A, ifft);
      }
      return true;
    });
  };
  const standalone::Call c = standalone::call(w.plugin, 1, args.list);
  const std::vector<double> plugin = standalone::values(c.out[0].get());
  for (std::int32_t i = 0; i < a.no; ++i) {
    point(i);
    const std::size_t nt = h.size(), at = static_cast<std::size_t>(i) * nt;
    double peak = 0, error = 0;
    for (std::size_t k = 0; k < nt; ++k) {
      peak = std::max(peak, std::fabs(h[k]));
      error = std::max(error, std::fabs(h[k] - plugin[at + k]));
    }
    if (!(error <= 1e-10 * peak)) {
      state.SkipWithError("the model and the plug-in differ");
      return;
    }
  }
  for (auto _ : state) {
    for (std::int32_t i = 0; i < a.no; ++i) {
      point(i);
      benchmark::DoNotOptimize(h.data());
    }
    benchmark::ClobberMemory();
  }
  const double done = cells(w) * static_cast<double>(state.iterations());
  state.counters["cells_per_second"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  state.counters["seconds_per_cell"] =
      benchmark::Counter(done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// n processes at once, each making the same serial calls; one iteration, timed by hand.
void independent(benchmark::State& state, const std::string& plugin,
                 const std::vector<const mxArray*>& list, double cells, int n) {
  // A lone call sets how many calls make >= 1 s.
  const auto t0 = std::chrono::steady_clock::now();
  standalone::Call first = standalone::call(plugin, 1, list);
  if (first.failed) {
    state.SkipWithError(("the call failed: " + first.error).c_str());
    return;
  }
  first.out.clear();
  const int calls = std::max(2, static_cast<int>(std::ceil(1.0 / seconds_since(t0))));
  double wall = 0;
  for (auto _ : state) {
    int gate[2];
    if (pipe(gate) != 0) {
      state.SkipWithError("pipe failed");
      return;
    }
    std::fflush(stdout);
    std::cout.flush();
    std::vector<pid_t> children;
    for (int k = 0; k < n; ++k) {
      const pid_t pid = fork();
      if (pid == 0) {
        // Wait for the gate to open (every write end closed), then make the calls.
        close(gate[1]);
        char c;
        while (::read(gate[0], &c, 1) > 0) {
        }
        for (int i = 0; i < calls; ++i)
          if (standalone::call(plugin, 1, list).failed) _exit(1);
        _exit(0);
      }
      if (pid < 0) break;
      children.push_back(pid);
    }
    close(gate[0]);
    const auto start = std::chrono::steady_clock::now();
    close(gate[1]);
    bool ok = static_cast<int>(children.size()) == n;
    for (pid_t pid : children) {
      int status = 0;
      if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ok = false;
    }
    const double took = seconds_since(start);
    wall += took;
    state.SetIterationTime(took);
    if (!ok) {
      state.SkipWithError("a process failed to start or its calls failed");
      return;
    }
  }
  state.counters["calls_each"] = calls;
  state.counters["processes"] = n;
  state.counters["cells_per_second"] =
      static_cast<double>(n) * calls * cells * static_cast<double>(state.iterations()) / wall;
}

void processes(benchmark::State& state, const Workload& w, int n) {
  const Arguments args(w, 0);
  independent(state, w.plugin, args.list, cells(w), n);
}

// The array workloads: 200 points on the line z = 30 mm, y = 0, x = -15 .. 15 mm, delay 0,
// v = 1 m/s, cp = 1500 m/s, alpha = 0, dt = 0.01 us, nt = 4000. The element arrays are 32
// elements at a pitch along x, centred on the origin, focused "x" at F = 30 mm, steered "x" at
// 5 degrees, apodized "gauss" with p = 1; the annular array is focused "on" at F = 30 mm and
// apodized "gauss" with p = 1.
enum class ArrayKind { Rect, Circ, CylindF, Annular };

struct ArrayWorkload {
  std::string plugin;  // the serial plug-in; the twin is plugin + "_p"
  std::string label;
  ArrayKind kind;
  std::vector<double> geometry;  // [a b], R or [a b R]; the annular array's radii
  std::int32_t elements;         // along x (not the annular array)
  double pitch;
  double d;  // dx = dy
};

constexpr std::size_t kArrayPoints = 200;

const std::vector<ArrayWorkload> kArrays = {
    {"vemba_arr_rect",
     "32x_rect0.3x5mm_pitch0.4mm_x_F30mm_steer_x5deg_gauss1_dx0.05mm_dt0.01us_nt4000_200pts",
     ArrayKind::Rect,
     {0.3, 5},
     32,
     0.4,
     0.05},
    {"vemba_arr_circ",
     "32x_disc_R0.5mm_pitch1.2mm_x_F30mm_steer_x5deg_gauss1_dx0.05mm_dt0.01us_nt4000_200pts",
     ArrayKind::Circ,
     {0.5},
     32,
     1.2,
     0.05},
    {"vemba_arr_cylind_f",
     "32x_concave_cylinder0.3x5mm_R20mm_pitch0.4mm_x_F30mm_steer_x5deg_gauss1_dx0.05mm_dt0.01us_"
     "nt4000_200pts",
     ArrayKind::CylindF,
     {0.3, 5, 20},
     32,
     0.4,
     0.05},
    // A centre disc of 1 mm and five rings, 0.8 mm wide with kerfs of 0.2 mm, out to 6 mm.
    {"vemba_arr_annu",
     "disc1mm_5rings0.8mm_kerf0.2mm_on_F30mm_gauss1_dx0.02mm_dt0.01us_nt4000_200pts",
     ArrayKind::Annular,
     {1, 1.2, 2, 2.2, 3, 3.2, 4, 4.2, 5, 5.2, 6},
     0,
     0,
     0.02},
};

// The arguments of one array call, in the plug-in's order; the CPUs last for the twin.
struct ArrayArguments {
  std::vector<standalone::Array> owned;
  std::vector<const mxArray*> list;

  ArrayArguments(const ArrayWorkload& w, int cpus) {
    const std::size_t n = kArrayPoints;
    std::vector<double> p(3 * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      p[i] = -15 + 30 * static_cast<double>(i) / static_cast<double>(n - 1);
      p[2 * n + i] = 30;
    }
    add(standalone::matrix(n, 3, p));
    add(standalone::matrix(1, w.geometry.size(), w.geometry));
    if (w.kind != ArrayKind::Annular) {
      const std::size_t m = static_cast<std::size_t>(w.elements);
      std::vector<double> c(3 * m, 0.0);
      for (std::size_t i = 0; i < m; ++i)
        c[i] = (static_cast<double>(i) - 0.5 * static_cast<double>(m - 1)) * w.pitch;
      add(standalone::matrix(m, 3, c));
    }
    add(standalone::row({w.d, w.d, 0.01, 4000}));
    add(standalone::scalar(0));
    add(standalone::row({1, 1500, 0}));
    if (w.kind == ArrayKind::Annular) {
      add(standalone::text("on"));
      add(standalone::scalar(30));
    } else {
      add(standalone::text("x"));
      add(standalone::scalar(30));
      add(standalone::text("x"));
      add(standalone::row({5, 0}));
    }
    add(standalone::text("gauss"));
    add(standalone::scalar(1));  // the "ud" weights, not read
    add(standalone::scalar(1));  // p
    if (cpus > 0) add(standalone::scalar(cpus));
  }
  void add(standalone::Array a) {
    list.push_back(a.get());
    owned.push_back(std::move(a));
  }
};

// Texts for reading the element arrays' arguments outside a plug-in: the arguments are valid, so
// none is shown.
const vemba::ArrayTexts kArrayTexts{"in",    "out",   "arg2", "arg3",    "arg8",
                                    "steer", "arg10", "apod", "geometry"};

vemba::ElementShape shape(ArrayKind k) {
  switch (k) {
    case ArrayKind::Circ:
      return vemba::ElementShape::Circ;
    case ArrayKind::CylindF:
      return vemba::ElementShape::CylindF;
    default:
      return vemba::ElementShape::Rect;
  }
}

// Points x cells of one array call: every element's cells, or for the annular array every disc's
// that the kernel forms (each radius as a whole disc; none for a centre radius of 0).
double array_cells(const ArrayWorkload& w) {
  const ArrayArguments args(w, 0);
  std::size_t n = 0;
  if (w.kind == ArrayKind::Annular) {
    const vemba::AnnularCall a = vemba::read_annular(args.list.data());
    for (std::int32_t i = 0; i < a.n; ++i) {
      if (i == 0 && a.radii[0] == 0) continue;
      vemba::SurfaceLayout s = vemba::circ_surface(a.radii[i], a.args.dx, a.args.dy);
      s.z_before_y = true;
      n += surface_cells(s);
    }
  } else {
    const vemba::ArrayCall a = vemba::read_array(args.list.data(), shape(w.kind), kArrayTexts);
    for (std::int32_t i = 0; i < a.n; ++i) n += surface_cells(vemba::element_surface(a, i));
  }
  return static_cast<double>(kArrayPoints) * static_cast<double>(n);
}

// cpus 0: the serial array plug-in; else its twin on that many threads.
void array_run(benchmark::State& state, const ArrayWorkload& w, int cpus) {
  const ArrayArguments args(w, cpus);
  calls(state, cpus == 0 ? w.plugin : w.plugin + "_p", args.list, array_cells(w), false);
}

// The plug-in's driver kernel built with the plain scalar cell loop, over the same points.
void array_plain(benchmark::State& state, const ArrayWorkload& w) {
  const ArrayArguments args(w, 0);
  if (w.kind == ArrayKind::Annular) {
    const vemba::AnnularCall a = vemba::read_annular(args.list.data());
    vemba::AnnularKernel kernel(a, vemba::Isa::Scalar);
    kernel_points(state, kernel, a.args, array_cells(w));
  } else {
    const vemba::ArrayCall a = vemba::read_array(args.list.data(), shape(w.kind), kArrayTexts);
    vemba::ArrayKernel kernel(a, vemba::Isa::Scalar);
    kernel_points(state, kernel, a.args, array_cells(w));
  }
}

void array_processes(benchmark::State& state, const ArrayWorkload& w, int n) {
  const ArrayArguments args(w, 0);
  independent(state, w.plugin, args.list, array_cells(w), n);
}

// The footprint model's array workload: a linear array of 64 elements of 0.25 x 5 mm at a
// 0.3 mm pitch, fired "ud" with the delays of a plane wave at 8 degrees
// (tau_i = x_i sin(8 deg) 1000 / cp us), no steering or apodization, dx = dy = 0.05 mm,
// dt = 0.01 us, cp = 1540 m/s, 200 points at x = -8 .. 8 mm (spread by the golden ratio) and
// z = 10 .. 30 mm. Each point's delay starts its column 2 samples before its earliest arrival;
// nt holds the latest arrival of every point, with 4 samples to spare. The cells of an element
// arrive over 3 to 5 samples at many of these points.
struct PulseEchoArguments {
  static constexpr std::int32_t N = 64;
  static constexpr std::size_t POINTS = 200;
  std::vector<standalone::Array> owned;
  std::vector<const mxArray*> list;
  std::int32_t nt = 0;

  PulseEchoArguments() {
    const double cp = 1540, dt = 0.01, pitch = 0.3, a = 0.25, b = 5;
    const double s8 = std::sin(8 * (4 * std::atan(1.0)) / 180);
    std::vector<double> c(3 * N, 0.0), tau(N);
    for (std::int32_t i = 0; i < N; ++i) {
      c[static_cast<std::size_t>(i)] = (i - 0.5 * (N - 1)) * pitch;
      tau[static_cast<std::size_t>(i)] = c[static_cast<std::size_t>(i)] * s8 * 1000 / cp;
    }
    const double tau_lo = *std::min_element(tau.begin(), tau.end());
    const double tau_hi = *std::max_element(tau.begin(), tau.end());
    const double x_lo = c.front() - a / 2, x_hi = c[N - 1] + a / 2;
    std::vector<double> p(3 * POINTS, 0.0), delay(POINTS);
    double span = 0;
    for (std::size_t k = 0; k < POINTS; ++k) {
      const double g = 0.6180339887498949 * static_cast<double>(k);
      const double x = -8 + 16 * (g - std::floor(g));
      const double z = 10 + 20 * (static_cast<double>(k) + 0.5) / POINTS;
      p[k] = x;
      p[2 * POINTS + k] = z;
      const double gap = std::max(0.0, std::max(x_lo - x, x - x_hi));
      const double reach = std::max(std::fabs(x - x_lo), std::fabs(x - x_hi));
      const double t_near = std::sqrt(gap * gap + z * z) * 1000 / cp + tau_lo;
      const double t_far = std::sqrt(reach * reach + (b / 2) * (b / 2) + z * z) * 1000 / cp + tau_hi;
      delay[k] = (std::floor(t_near / dt) - 2) * dt;
      span = std::max(span, (t_far - delay[k]) / dt);
    }
    nt = static_cast<std::int32_t>(std::ceil(span)) + 4;
    add(standalone::matrix(POINTS, 3, p));
    add(standalone::row({a, b}));
    add(standalone::matrix(N, 3, c));
    add(standalone::row({0.05, 0.05, dt, static_cast<double>(nt)}));
    add(standalone::matrix(POINTS, 1, delay));
    add(standalone::row({1, cp, 0}));
    add(standalone::text("ud"));
    add(standalone::matrix(N, 1, tau));
    add(standalone::text("off"));
    add(standalone::row({0, 0}));
    add(standalone::text("off"));
    add(standalone::scalar(1));  // the "ud" weights, not read
    add(standalone::scalar(1));  // p
  }
  void add(standalone::Array a) {
    list.push_back(a.get());
    owned.push_back(std::move(a));
  }
};

const std::string kPulseEcho =
    "64x_rect0.25x5mm_pitch0.3mm_ud_plane8deg_dx0.05mm_dt0.01us_cp1540_200pts_x-8..8_z10..30mm";

void pulse_echo_run(benchmark::State& state) {
  const PulseEchoArguments args;
  const vemba::ArrayCall a = vemba::read_array(args.list.data(), vemba::ElementShape::Rect,
                                               kArrayTexts);
  std::size_t n = 0;
  for (std::int32_t i = 0; i < a.n; ++i) n += surface_cells(vemba::element_surface(a, i));
  calls(state, "vemba_arr_rect", args.list,
        static_cast<double>(PulseEchoArguments::POINTS) * static_cast<double>(n), false);
}

// The synthetic aperture workload.
struct SaftArguments {
  std::vector<double> bscan, positions, points;
  std::vector<standalone::Array> own;
  std::vector<const mxArray*> list;
  static constexpr std::size_t M = 4000, N = 2000;

  explicit SaftArguments(int cpus) {
    for (int axis = 0; axis < 3; ++axis)
      for (std::size_t j = 0; j < N; ++j)
        positions.push_back(axis == 0 ? -100 + 0.1 * static_cast<double>(j) : 0);
    std::uint64_t state = 12345;
    bscan.resize(M * N);
    for (double& b : bscan) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      b = static_cast<double>(state >> 11) * 0x1p-53 - 0.5;
    }
    std::vector<double> x, z;
    for (int i = 0; i < 200; ++i)
      for (int k = 0; k < 200; ++k) {
        x.push_back(-99.5 + i);
        z.push_back(5 + 65.0 * k / 199);
      }
    points = x;
    points.insert(points.end(), x.size(), 0.0);
    points.insert(points.end(), z.begin(), z.end());
    own.push_back(standalone::matrix(M, N, bscan));
    own.push_back(standalone::matrix(N, 3, positions));
    own.push_back(standalone::scalar(0));
    own.push_back(standalone::scalar(0.025));
    own.push_back(standalone::scalar(1500));
    own.push_back(standalone::matrix(x.size(), 3, points));
    own.push_back(standalone::scalar(20));
    if (cpus > 0) own.push_back(standalone::scalar(cpus));
    for (const auto& a : own) list.push_back(a.get());
  }
  double pairs() const { return static_cast<double>(N) * static_cast<double>(points.size() / 3); }
};

void saft_calls(benchmark::State& state, int cpus) {
  const SaftArguments a(cpus);
  for (auto _ : state) {
    standalone::Call c = standalone::call(cpus == 0 ? "synfoc" : "synfoc_p", 1, a.list);
    if (c.failed) {
      state.SkipWithError(("the call failed: " + c.error).c_str());
      break;
    }
    benchmark::DoNotOptimize(c.out[0].get());
  }
  state.counters["positions_per_second"] = benchmark::Counter(
      a.pairs() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void saft_plain(benchmark::State& state) {
  const SaftArguments a(0);
  vemba::SynfocCall c;
  c.bscan = a.bscan.data();
  c.M = a.M;
  c.N = a.N;
  c.positions = a.positions.data();
  const double zero = 0;
  c.delays = &zero;
  c.dt = 0.025;
  c.cp = 1500;
  c.a = 20;
  c.points = a.points.data();
  c.no = static_cast<std::int32_t>(a.points.size() / 3);
  const std::size_t no = static_cast<std::size_t>(c.no);
  std::vector<double> out(no);
  for (auto _ : state) {
    for (std::size_t i = 0; i < no; ++i)
      out[i] = vemba::synfoc_plain(c, a.points[i], a.points[no + i], a.points[2 * no + i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["positions_per_second"] = benchmark::Counter(
      a.pairs() * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void saft_processes(benchmark::State& state, int n) {
  const SaftArguments a(0);
  independent(state, "synfoc", a.list, a.pairs(), n);
  const auto c = state.counters.find("cells_per_second");
  if (c != state.counters.end()) {
    state.counters["positions_per_second"] = c->second;
    state.counters.erase(c);
  }
}

// The kernel's arithmetic for 4 cells at a time (one square root and four divisions a cell, on
// independent cells) without its memory traffic: bound by the divider, as the kernel is.
#if defined(__x86_64__)
__attribute__((target("avx2"))) double divide_sqrt_block(double start) {
  __m256d x = _mm256_setr_pd(start, start + 0.25, start + 0.5, start + 0.75);
  const __m256d step = _mm256_set1_pd(1.0), z2 = _mm256_set1_pd(900.0), k = _mm256_set1_pd(1500.0);
  const __m256d dt = _mm256_set1_pd(0.01), one = _mm256_set1_pd(1.0);
  __m256d sum = _mm256_setzero_pd();
  for (int i = 0; i < 1024; ++i) {
    const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), z2));
    const __m256d t = _mm256_div_pd(_mm256_div_pd(r, k), dt);
    const __m256d amp = _mm256_div_pd(_mm256_div_pd(one, r), dt);
    sum = _mm256_add_pd(sum, _mm256_add_pd(t, amp));
    x = _mm256_add_pd(x, step);
  }
  alignas(32) double s[4];
  _mm256_store_pd(s, sum);
  return s[0] + s[1] + s[2] + s[3];
}
#endif

void divide_sqrt(benchmark::State& state) {
#if defined(__x86_64__)
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return;
  }
  double start = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(divide_sqrt_block(start));
    start += 1;
  }
  state.counters["cells_per_second"] = benchmark::Counter(
      4096.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
#else
  state.SkipWithError("x86-64 only");
#endif
}

// The console rows as usual, and each row's cells_per_second kept by its name for the tables.
class Keeper : public benchmark::ConsoleReporter {
 public:
  using benchmark::ConsoleReporter::ConsoleReporter;
  std::map<std::string, double> rate;

  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // With repetitions, the mean stands for the row.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "mean") continue;
      for (const char* counter : {"cells_per_second", "positions_per_second"}) {
        const auto c = r.counters.find(counter);
        if (c != r.counters.end()) rate[r.run_name.function_name] = c->second.value;
      }
    }
  }
};

std::string figure(double v) {
  if (!(v > 0)) return "-";
  char s[32];
  std::snprintf(s, sizeof s, "%.3e", v);
  return s;
}

std::string ratio(double a, double b) {
  if (!(a > 0) || !(b > 0)) return "-";
  char s[32];
  std::snprintf(s, sizeof s, "%.2f", a / b);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // Outputs that the plug-ins clear themselves arrive untouched, as from a real host.
  standalone::set_unset_as_nan(false);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto timed = [](benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
  };
  std::vector<int> counts;
  for (int n : {1, 2, 4, 8})
    if (n < cores) counts.push_back(n);
  counts.push_back(cores);
  const auto threads_name = [cores](int n) {
    return n == cores ? std::to_string(n) + "threads_all_cores"
                      : std::to_string(n) + (n == 1 ? "thread" : "threads");
  };
  const std::string procs = "_serial_" + std::to_string(cores) + "_processes/";

  for (const Workload& w : kFamilies) {
    const Workload* wp = &w;
    timed(benchmark::RegisterBenchmark((w.plugin + "_serial/" + w.label).c_str(),
                                       [wp](benchmark::State& s) { run(s, *wp, 0); }));
    timed(benchmark::RegisterBenchmark((w.plugin + "_serial_footprint/" + w.label).c_str(),
                                       [wp](benchmark::State& s) {
                                         const Footprint model;
                                         run(s, *wp, 0);
                                       }));
    timed(benchmark::RegisterBenchmark((w.plugin + "_plain_scalar/" + w.label).c_str(),
                                       [wp](benchmark::State& s) { plain(s, *wp); }));
    // The thread sweep for vembarect_p; every core for the other twins.
    for (int n : counts) {
      if (n != cores && w.kind != Kind::Rect) continue;
      timed(
          benchmark::RegisterBenchmark((w.plugin + "_p_" + threads_name(n) + "/" + w.label).c_str(),
                                       [wp, n](benchmark::State& s) { run(s, *wp, n); }));
    }
  }
  // Every twin on all cores against as many independent serial processes, on both workloads.
  for (const std::vector<Workload>* list : {&kFamilies, &kLong}) {
    for (const Workload& w : *list) {
      const Workload* wp = &w;
      if (list == &kLong)
        timed(benchmark::RegisterBenchmark(
            (w.plugin + "_p_" + threads_name(cores) + "/" + w.label).c_str(),
            [wp, cores](benchmark::State& s) { run(s, *wp, cores); }));
      benchmark::RegisterBenchmark((w.plugin + procs + w.label).c_str(),
                                   [wp, cores](benchmark::State& s) { processes(s, *wp, cores); })
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  // The array plug-ins: serial, plain scalar, the twin on all cores and as many processes.
  for (const ArrayWorkload& w : kArrays) {
    const ArrayWorkload* wp = &w;
    timed(benchmark::RegisterBenchmark((w.plugin + "_serial/" + w.label).c_str(),
                                       [wp](benchmark::State& s) { array_run(s, *wp, 0); }));
    timed(benchmark::RegisterBenchmark((w.plugin + "_serial_footprint/" + w.label).c_str(),
                                       [wp](benchmark::State& s) {
                                         const Footprint model;
                                         array_run(s, *wp, 0);
                                       }));
    timed(benchmark::RegisterBenchmark((w.plugin + "_plain_scalar/" + w.label).c_str(),
                                       [wp](benchmark::State& s) { array_plain(s, *wp); }));
    timed(benchmark::RegisterBenchmark(
        (w.plugin + "_p_" + threads_name(cores) + "/" + w.label).c_str(),
        [wp, cores](benchmark::State& s) { array_run(s, *wp, cores); }));
    benchmark::RegisterBenchmark(
        (w.plugin + procs + w.label).c_str(),
        [wp, cores](benchmark::State& s) { array_processes(s, *wp, cores); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  // The footprint model's array workload, under both cell models.
  timed(benchmark::RegisterBenchmark(("vemba_arr_rect_serial/" + kPulseEcho).c_str(),
                                     [](benchmark::State& s) { pulse_echo_run(s); }));
  timed(benchmark::RegisterBenchmark(("vemba_arr_rect_serial_footprint/" + kPulseEcho).c_str(),
                                     [](benchmark::State& s) {
                                       const Footprint model;
                                       pulse_echo_run(s);
                                     }));
  // One cell per point: a call whose work is only its result (Octave's benchmark of the hosts
  // holds the same call against zeros of the result's size).
  static const Workload one_cell = {"vembarect", "piston0.05x0.05mm_one_cell_dt0.01us_nt4000_1000pts",
                                    Kind::Rect, 0.05, 0.05, 0, 0.05, 0.05, 0.01, 4000, 1000, 0, 0,
                                    30};
  timed(benchmark::RegisterBenchmark(("vembarect_serial/" + one_cell.label).c_str(),
                                     [](benchmark::State& s) { run(s, one_cell, 0); }));
  timed(benchmark::RegisterBenchmark(("anrect/" + kFamilies[0].label).c_str(),
                                     [](benchmark::State& s) { closed_form(s, kFamilies[0]); }));
  timed(benchmark::RegisterBenchmark(("vembarect_serial_attenuated/" + kAttenuated.label).c_str(),
                                     [](benchmark::State& s) { run(s, kAttenuated, 0); }));
  for (const Workload* w : {&kCoarse, &kFine, &kFineUnattenuated})
    timed(benchmark::RegisterBenchmark(("vembarect_attenuation_serial/" + w->label).c_str(),
                                       [w](benchmark::State& s) { run(s, *w, 0); }));
  timed(benchmark::RegisterBenchmark(
      ("vembarect_attenuation_plain_cell_by_cell_fftw/" + kCoarse.label).c_str(),
      [](benchmark::State& s) { cell_by_cell_fftw(s, kCoarse); }));
  timed(benchmark::RegisterBenchmark(
      ("vembarect_attenuation_plain_cell_by_cell_host_ifft/" + kCoarse.label).c_str(),
      [](benchmark::State& s) { cell_by_cell_host_ifft(s, kCoarse); }));
  const std::string saft = "saft_2000positions_4000samples_aperture20mm_200x200points";
  timed(benchmark::RegisterBenchmark(("synfoc_serial/" + saft).c_str(),
                                     [](benchmark::State& s) { saft_calls(s, 0); }));
  timed(benchmark::RegisterBenchmark(("synfoc_plain_every_position/" + saft).c_str(), saft_plain));
  timed(benchmark::RegisterBenchmark(("synfoc_p_" + threads_name(cores) + "/" + saft).c_str(),
                                     [cores](benchmark::State& s) { saft_calls(s, cores); }));
  benchmark::RegisterBenchmark(("synfoc" + procs + saft).c_str(),
                               [cores](benchmark::State& s) { saft_processes(s, cores); })
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  auto* ceiling = benchmark::RegisterBenchmark("divide_sqrt_ceiling", divide_sqrt);
  ceiling->UseRealTime()->MinTime(0.5);
  for (int n : counts) ceiling->Threads(n);
  benchmark::Initialize(&argc, argv);
  // Two unreported calls first: the first seconds of a run pay for page faults and clock ramp-up.
  {
    const Arguments warm(kFamilies[0], 0);
    standalone::call("vembarect", 1, warm.list);
    standalone::call("vembarect", 1, warm.list);
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Keeper keeper(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                      : benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  if (keeper.rate.empty()) return 0;  // nothing ran that the tables show (or just a listing)
  const auto rate = [&keeper](const std::string& name) {
    const auto r = keeper.rate.find(name);
    return r == keeper.rate.end() ? 0.0 : r->second;
  };
  {
    const double v = rate("vembarect_serial/" + kFamilies[0].label);
    const double a = rate("anrect/" + kFamilies[0].label);
    if (v > 0 && a > 0)
      std::printf("\nanrect on the vembarect workload's points: %.1f %% of vembarect's time\n",
                  100 * v / a);
  }
  std::printf("\nOne core, cells/s: the serial plug-in against the plain scalar loop\n");
  std::printf("%-20s %12s %12s %14s\n", "family", "serial", "plain", "serial/plain");
  const auto serial_row = [&rate](const std::string& plugin, const std::string& label) {
    const double s = rate(plugin + "_serial/" + label);
    const double p = rate(plugin + "_plain_scalar/" + label);
    std::printf("%-20s %12s %12s %14s\n", plugin.c_str(), figure(s).c_str(), figure(p).c_str(),
                ratio(s, p).c_str());
  };
  for (const Workload& w : kFamilies) serial_row(w.plugin, w.label);
  for (const ArrayWorkload& w : kArrays) serial_row(w.plugin, w.label);
  const auto twin_row = [&](const std::string& plugin, const std::string& label) {
    const double t = rate(plugin + "_p_" + threads_name(cores) + "/" + label);
    const double p = rate(plugin + procs + label);
    std::printf("%-20s %12s %12s %14s\n", (plugin + "_p").c_str(), figure(t).c_str(),
                figure(p).c_str(), ratio(t, p).c_str());
  };
  for (const std::vector<Workload>* list : {&kLong, &kFamilies}) {
    std::printf(
        "\nAll %d cores, cells/s: the threaded twin against %d independent serial processes, %s\n",
        cores, cores,
        list == &kLong ? "cells of 0.01 mm (line 0.0001 mm)" : "cells of 0.05 mm (line 0.0005 mm)");
    std::printf("%-20s %12s %12s %14s\n", "twin", "twin", "processes", "twin/processes");
    for (const Workload& w : *list) twin_row(w.plugin, w.label);
  }
  std::printf(
      "\nAll %d cores, cells/s: the threaded twin against %d independent serial processes, the "
      "arrays (cells of 0.05 mm, annular 0.02 mm)\n",
      cores, cores);
  std::printf("%-20s %12s %12s %14s\n", "twin", "twin", "processes", "twin/processes");
  for (const ArrayWorkload& w : kArrays) twin_row(w.plugin, w.label);
  std::printf("\nSynthetic aperture focusing, points x positions per second\n");
  std::printf("%-44s %12s %12s %8s\n", "row", "rate", "against", "ratio");
  const double serial = rate("synfoc_serial/" + saft),
               plain_rate = rate("synfoc_plain_every_position/" + saft),
               twin = rate("synfoc_p_" + threads_name(cores) + "/" + saft),
               independent_rate = rate("synfoc" + procs + saft);
  std::printf("%-44s %12s %12s %8s\n", "synfoc / plain loop over every position",
              figure(serial).c_str(), figure(plain_rate).c_str(),
              ratio(serial, plain_rate).c_str());
  std::printf("%-44s %12s %12s %8s\n",
              ("synfoc_p on " + std::to_string(cores) + " cores / as many processes").c_str(),
              figure(twin).c_str(), figure(independent_rate).c_str(),
              ratio(twin, independent_rate).c_str());
  std::printf(
      "\nOne core, cells/s: the footprint cell model against the point model (AVX2 where the "
      "processor has it)\n");
  std::printf("%-20s %12s %12s %14s\n", "family", "point", "footprint", "point/footprint");
  const auto footprint_row = [&rate](const std::string& plugin, const std::string& label) {
    const double p = rate(plugin + "_serial/" + label);
    const double f = rate(plugin + "_serial_footprint/" + label);
    std::printf("%-20s %12s %12s %14s\n", plugin.c_str(), figure(p).c_str(), figure(f).c_str(),
                ratio(p, f).c_str());
  };
  for (const Workload& w : kFamilies) footprint_row(w.plugin, w.label);
  for (const ArrayWorkload& w : kArrays) footprint_row(w.plugin, w.label);
  {
    const double gathered = rate("vembarect_attenuation_serial/" + kCoarse.label),
                 fftw = rate("vembarect_attenuation_plain_cell_by_cell_fftw/" + kCoarse.label),
                 host = rate("vembarect_attenuation_plain_cell_by_cell_host_ifft/" + kCoarse.label),
                 fine = rate("vembarect_attenuation_serial/" + kFine.label),
                 plain = rate("vembarect_attenuation_serial/" + kFineUnattenuated.label);
    std::printf(
        "\nAttenuation, alpha 0.5 dB/(cm MHz), 10 x 10 mm piston, nt 1000, 20 points, cells/s\n");
    std::printf("%-52s %12s %12s %8s %8s\n", "row", "rate", "against", "ratio", "target");
    std::printf("%-52s %12s %12s %8s %8s\n", "dx 0.5 mm: vembarect / cell by cell, host ifft",
                figure(gathered).c_str(), figure(host).c_str(), ratio(gathered, host).c_str(),
                ">= 100");
    std::printf("%-52s %12s %12s %8s %8s\n", "dx 0.5 mm: vembarect / cell by cell, FFTW",
                figure(gathered).c_str(), figure(fftw).c_str(), ratio(gathered, fftw).c_str(),
                ">= 20");
    std::printf("%-52s %12s %12s %8s %8s\n", "dx 0.05 mm: vembarect alpha 0 / alpha 0.5",
                figure(plain).c_str(), figure(fine).c_str(), ratio(plain, fine).c_str(), "<= 5");
  }
  return 0;
}
