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
// attenuated path, seconds_per_cell. The parallel efficiency on n threads is the n-thread rate
// over n times the one-thread rate.
//
//   divide_sqrt_ceiling  the kernel's divisions and square roots for independent cells, with no
//                  memory traffic, on 1 .. all threads at once: how far this machine scales that
//                  arithmetic at all (processors that share a divider do not add to it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "standalone.h"

namespace {

struct Workload {
  std::string label;
  double a, b, dx, dy, dt, nt;
  std::size_t points;
  double alpha;
};

const Workload kMain{
    "piston10x10mm_dx0.05mm_dt0.01us_nt4000_1000pts", 10, 10, 0.05, 0.05, 0.01, 4000, 1000, 0};
const Workload kAttenuated{
    "alpha0.5_piston10x10mm_dx0.5mm_dt0.01us_nt4000_10pts", 10, 10, 0.5, 0.5, 0.01, 4000, 10, 0.5};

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

}  // namespace

int main(int argc, char** argv) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const auto timed = [](benchmark::internal::Benchmark* b) {
    b->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
  };
  timed(benchmark::RegisterBenchmark(("vembarect_serial/" + kMain.label).c_str(),
                                     [](benchmark::State& s) { run(s, kMain, 0); }));
  std::vector<int> counts;
  for (int n : {1, 2, 4, 8})
    if (n < cores) counts.push_back(n);
  counts.push_back(cores);
  for (int n : counts) {
    const std::string threads = n == cores ? std::to_string(n) + "threads_all_cores"
                                           : std::to_string(n) + (n == 1 ? "thread" : "threads");
    timed(benchmark::RegisterBenchmark(("vembarect_p_" + threads + "/" + kMain.label).c_str(),
                                       [n](benchmark::State& s) { run(s, kMain, n); }));
  }
  timed(benchmark::RegisterBenchmark(("vembarect_serial_attenuated/" + kAttenuated.label).c_str(),
                                     [](benchmark::State& s) { run(s, kAttenuated, 0); }));
  auto* ceiling = benchmark::RegisterBenchmark("divide_sqrt_ceiling", divide_sqrt);
  ceiling->UseRealTime()->MinTime(0.5);
  for (int n : counts) ceiling->Threads(n);
  benchmark::Initialize(&argc, argv);
  // One unreported call first: the first seconds of a run pay for page faults and clock ramp-up.
  {
    const Arguments warm(kMain, 0);
    standalone::call("vembarect", 1, warm.list);
    standalone::call("vembarect", 1, warm.list);
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
