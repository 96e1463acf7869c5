// Benchmarks of the rectangular piston plug-ins through the standalone host, on fixed workloads.
//
//   main workload  10 x 10 mm piston, dx = dy = 0.05 mm (200 x 200 cells), dt = 0.01 us,
//                  nt = 4000, 1000 points on the line z = 30 mm, y = 0, x = -15 .. 15 mm,
//                  v = 1 m/s, cp = 1500 m/s, alpha = 0: vembarect, and vembarect_p on one thread
//                  and on every core.
//   attenuated     the same piston with dx = dy = 0.5 mm (20 x 20 cells), nt = 4000, 10 points on
//                  that line, alpha = 0.5 dB/(cm MHz): vembarect.
//
// Counters: cells_per_second (points x cells of the piston, per second of wall time) and, for the
// attenuated path, seconds_per_cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "standalone.h"

namespace {

struct Workload {
  std::string label;
  double a, b, dx, dy, dt, nt;
  std::size_t points;
  double alpha;
};

const Workload kMain{"piston10x10mm_dx0.05mm_dt0.01us_nt4000_1000pts", 10, 10, 0.05, 0.05,
                     0.01, 4000, 1000, 0};
const Workload kAttenuated{"alpha0.5_piston10x10mm_dx0.5mm_dt0.01us_nt4000_10pts", 10, 10, 0.5,
                           0.5, 0.01, 4000, 10, 0.5};

// The centres along a side as the plug-ins place them: from -side/2 + step/2 by repeated
// addition of step while <= side/2.
std::int64_t centres(double side, double step) {
  std::int64_t n = 0;
  for (double c = -side / 2 + step / 2; c <= side / 2; c += step) ++n;
  return n;
}

double cells(const Workload& w) {
  return static_cast<double>(w.points) * static_cast<double>(centres(w.a, w.dx)) *
         static_cast<double>(centres(w.b, w.dy));
}

// The arguments of one call: points on z = 30 mm, y = 0, x = -15 .. 15 mm.
struct Arguments {
  std::vector<standalone::Array> owned;
  std::vector<const mxArray*> list;

  Arguments(const Workload& w, int cpus) {
    const std::size_t n = w.points;
    std::vector<double> p(3 * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      p[i] = n > 1 ? -15 + 30 * static_cast<double>(i) / static_cast<double>(n - 1) : 0;
      p[2 * n + i] = 30;
    }
    add(standalone::matrix(n, 3, p));
    add(standalone::row({w.a, w.b}));
    add(standalone::row({w.dx, w.dy, w.dt, w.nt}));
    add(standalone::scalar(0));
    add(standalone::row({1, 1500, w.alpha}));
    if (cpus > 0) add(standalone::scalar(cpus));
  }
  void add(standalone::Array a) {
    list.push_back(a.get());
    owned.push_back(std::move(a));
  }
};

// cpus 0: vembarect; else vembarect_p on that many threads.
void run(benchmark::State& state, const Workload& w, int cpus) {
  const Arguments args(w, cpus);
  const std::string name = cpus == 0 ? "vembarect" : "vembarect_p";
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

}  // namespace

int main(int argc, char** argv) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto timed = [](benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
  };
  timed(benchmark::RegisterBenchmark(("vembarect_serial/" + kMain.label).c_str(),
                                     [](benchmark::State& s) { run(s, kMain, 0); }));
  timed(benchmark::RegisterBenchmark(("vembarect_p_1thread/" + kMain.label).c_str(),
                                     [](benchmark::State& s) { run(s, kMain, 1); }));
  timed(benchmark::RegisterBenchmark(
      ("vembarect_p_" + std::to_string(cores) + "threads_all_cores/" + kMain.label).c_str(),
      [cores](benchmark::State& s) { run(s, kMain, cores); }));
  timed(benchmark::RegisterBenchmark(("vembarect_serial_attenuated/" + kAttenuated.label).c_str(),
                                     [](benchmark::State& s) { run(s, kAttenuated, 0); }));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
