// Benchmarks of the discretised piston plug-ins through the standalone host, on fixed workloads.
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
//
// Rows (<f> being one of the nine families above):
//   <f>_serial/...            the serial plug-in called by name, one call per iteration.
//   <f>_plain_scalar/...      the plain scalar cell loop (CellKernel with Isa::Scalar, the
//                             reference the vector loop matches bit for bit) on one thread, over
//                             the same surface and points, into one reused column of nt samples:
//                             no output matrix, no host. Serial over plain is what the run-time
//                             chosen vector loop gains on one core (a little less than the loop
//                             alone, since the serial row also pays for its output matrix).
//   <f>_p_<n>threads/...      the threaded twin on n threads; n = 1, 2, 4, 8 for vembarect_p, and
//   <f>_p_<n>threads_all_cores/...   n = every core for each twin.
//   <f>_serial_<n>_processes/...     n = every core independent processes, forked for the row,
//                             each making the same number of serial calls (enough for >= 1 s of a
//                             lone call, "calls_each") at once. Time is the wall time from their
//                             common start to the last one's exit; cells_per_second is n x calls
//                             x cells over it: what this machine sustains on all cores when
//                             nothing is shared. The twin's all-cores rate over it is the
//                             threaded harness's efficiency against that limit.
//   vembarect_serial_attenuated/...  the attenuated workload, also as seconds_per_cell.
//   divide_sqrt_ceiling       the kernel's divisions and square roots for independent cells, with
//                             no memory traffic, on 1 .. all threads at once: how far this machine
//                             scales that arithmetic at all (processors that share a divider do
//                             not add to it).
//
// Counters: cells_per_second (points x cells of the surface, per second of wall time; a curved
// surface's hidden cells count, as the loop forms them all) and, where named, seconds_per_cell;
// the process rows add processes and calls_each. The parallel efficiency on n threads is the
// n-thread rate over n times the one-thread rate.
//
// After the rows, two tables on stdout: per family the serial and plain rates and their ratio, and
// per twin the all-cores and the independent-processes rates and their ratio. Rows left out by
// --benchmark_filter show as "-".
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "pistons.h"
#include "standalone.h"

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
    add(standalone::scalar(0));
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

// Points x cells of one call, the cells counted off the surface the plug-in builds.
double cells(const Workload& w) {
  const Arguments a(w, 0);
  const vemba::Surface s(read_piston(w, a).surface);
  vemba::Surface::Scratch scratch;
  std::size_t n = 0;
  s.visit(scratch, [&n](const vemba::RowCells& row) {
    n += row.n;
    return true;
  });
  return static_cast<double>(w.points) * static_cast<double>(n);
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// cpus 0: the serial plug-in; else its twin on that many threads.
void run(benchmark::State& state, const Workload& w, int cpus) {
  const Arguments args(w, cpus);
  const std::string name = cpus == 0 ? w.plugin : w.plugin + "_p";
  for (auto _ : state) {
    standalone::Call c = standalone::call(name, 1, args.list);
    if (c.failed) {
      state.SkipWithError(("the call failed: " + c.error).c_str());
      break;
    }
    benchmark::DoNotOptimize(c.out[0].get());
  }
  const double done = cells(w) * static_cast<double>(state.iterations());
  state.counters["cells_per_second"] = benchmark::Counter(done, benchmark::Counter::kIsRate);
  if (w.alpha != 0)
    state.counters["seconds_per_cell"] =
        benchmark::Counter(done, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The plain scalar cell loop over the same points, one column reused.
void plain(benchmark::State& state, const Workload& w) {
  const Arguments args(w, 0);
  const vemba::Piston p = read_piston(w, args);
  vemba::CellKernel kernel = p.kernel(vemba::Isa::Scalar);
  const double* pts = p.args.points;
  const std::int32_t no = p.args.no;
  std::vector<double> h(static_cast<std::size_t>(p.args.nt));
  for (auto _ : state) {
    for (std::int32_t i = 0; i < no; ++i) {
      const std::size_t j = static_cast<std::size_t>(i);
      if (kernel(pts[j], pts[no + j], pts[2 * no + j], p.args.delay[i], h.data(),
                 vemba::ERR_STOP) != 0) {
        state.SkipWithError("a cell fell outside the column");
        return;
      }
      benchmark::DoNotOptimize(h.data());
    }
    benchmark::ClobberMemory();
  }
  state.counters["cells_per_second"] = benchmark::Counter(
      cells(w) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// n processes at once, each making the same serial calls; one iteration, timed by hand.
void processes(benchmark::State& state, const Workload& w, int n) {
  const Arguments args(w, 0);
  // A lone call sets how many calls make >= 1 s.
  const auto t0 = std::chrono::steady_clock::now();
  standalone::Call first = standalone::call(w.plugin, 1, args.list);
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
          if (standalone::call(w.plugin, 1, args.list).failed) _exit(1);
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
      static_cast<double>(n) * calls * cells(w) * static_cast<double>(state.iterations()) / wall;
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
      const auto c = r.counters.find("cells_per_second");
      if (c != r.counters.end()) rate[r.run_name.function_name] = c->second.value;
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
  timed(benchmark::RegisterBenchmark(("vembarect_serial_attenuated/" + kAttenuated.label).c_str(),
                                     [](benchmark::State& s) { run(s, kAttenuated, 0); }));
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
  std::printf("\nOne core, cells/s: the serial plug-in against the plain scalar loop\n");
  std::printf("%-16s %12s %12s %14s\n", "family", "serial", "plain", "serial/plain");
  for (const Workload& w : kFamilies) {
    const double s = rate(w.plugin + "_serial/" + w.label);
    const double p = rate(w.plugin + "_plain_scalar/" + w.label);
    std::printf("%-16s %12s %12s %14s\n", w.plugin.c_str(), figure(s).c_str(), figure(p).c_str(),
                ratio(s, p).c_str());
  }
  for (const std::vector<Workload>* list : {&kLong, &kFamilies}) {
    std::printf(
        "\nAll %d cores, cells/s: the threaded twin against %d independent serial processes, %s\n",
        cores, cores,
        list == &kLong ? "cells of 0.01 mm (line 0.0001 mm)" : "cells of 0.05 mm (line 0.0005 mm)");
    std::printf("%-16s %12s %12s %14s\n", "twin", "twin", "processes", "twin/processes");
    for (const Workload& w : *list) {
      const double t = rate(w.plugin + "_p_" + threads_name(cores) + "/" + w.label);
      const double p = rate(w.plugin + procs + w.label);
      std::printf("%-16s %12s %12s %14s\n", (w.plugin + "_p").c_str(), figure(t).c_str(),
                  figure(p).c_str(), ratio(t, p).c_str());
    }
  }
  return 0;
}
