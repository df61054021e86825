// eigen_update against a dense symmetric eigensolver on the same matrices,
// and eigen_update's own ways of running (plain loops on one thread, SIMD
// lanes on one thread, lanes on all hardware threads, and the default plan).
// Prints one table of the times per call measured in this run and their
// ratios, and optionally writes the data of the log-log plot.
//
//   sorvenat-bench [--plot-data=FILE] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_problems.h"
#include "bench/benchmark_arguments.h"
#include "bench/dense_baseline.h"
#include "bench/table_cells.h"
#include "contract/call_environment.h"
#include "driver/eigen_update.h"
#include "driver/execution_plan.h"
#include "tools/batch/reference_routines.h"

namespace sorvenat::bench {
namespace {

// Who solves: the dense solver, or eigen_update with a plan (none: the
// default plan that eigen_update picks for itself).
enum class Solver { kDense, kScalarOne, kLanesOne, kLanesAll, kDefault };
constexpr int kSolvers = 5;

struct Key {
  bool vectors;
  Layout layout;
  int n;
  bool operator<(const Key& o) const {
    return std::tie(vectors, layout, n) < std::tie(o.vectors, o.layout, o.n);
  }
};

std::map<std::string, std::pair<Key, Solver>> registered;
std::map<Key, std::optional<double>[kSolvers]> seconds;

// One thread per processor the process may run on, as the default plan has
// at large orders.
int all_threads() {
  return available_cpus();
}

std::optional<ExecutionPlan> plan_of(Solver solver) {
  switch (solver) {
    case Solver::kScalarOne:
      return ExecutionPlan{1, SimdLevel::kScalar};
    case Solver::kLanesOne:
      return ExecutionPlan{1, best_simd_level(SimdLevel::kAvx512)};
    case Solver::kLanesAll:
      return ExecutionPlan{all_threads(), best_simd_level(SimdLevel::kAvx512)};
    default:
      return std::nullopt;
  }
}

void run_ours(benchmark::State& state, const Problem& p, bool vectors, Solver solver) {
  const index_t n = static_cast<index_t>(p.d.size());
  const index_t want = vectors ? 1 : 0;
  const index_t ld = vectors ? n : 1;
  const std::size_t size = p.d.size();
  std::vector<double> lambda(size);
  std::vector<double> work(vectors ? size * size : size);
  std::vector<double> q(vectors ? size * size : 1);
  std::vector<double> z(size);
  const std::optional<ExecutionPlan> plan = plan_of(solver);
  for (auto _ : state) {
    // With vectors the driver overwrites z; every call starts from the input.
    std::copy(p.z.begin(), p.z.end(), z.begin());
    if (plan) {
      SecularArrays a{n,
                      p.rho,
                      p.d.data(),
                      z.data(),
                      lambda.data(),
                      work.data(),
                      ld,
                      vectors ? q.data() : nullptr,
                      ld};
      eigen_update(*plan, a);
    } else {
      reference::eigen_update(contract::context_from_environment(), &want, &n, lambda.data(),
                              work.data(), &ld, &p.rho, p.d.data(), z.data(), q.data(), &ld);
    }
    benchmark::DoNotOptimize(lambda.data());
    benchmark::DoNotOptimize(q.data());
    benchmark::ClobberMemory();
  }
}

const char* solver_name(Solver s) {
  switch (s) {
    case Solver::kDense:
      return "dense";
    case Solver::kScalarOne:
      return "scalar-1thread";
    case Solver::kLanesOne:
      return "lanes-1thread";
    case Solver::kLanesAll:
      return "lanes-allthreads";
    case Solver::kDefault:
      return "default";
  }
  return "?";
}

void register_all() {
  const int ours_sizes[] = {10, 30, 100, 200, 400, 1000, 2000, 4000, 10000};
  const int dense_largest = 2000;
  std::uint64_t seed = 2027;
  for (bool vectors : {false, true}) {
    for (Layout layout : {Layout::kSpread, Layout::kClustered}) {
      for (int n : ours_sizes) {
        const Problem p = random_problem(n, layout, seed++);
        const Key key{vectors, layout, n};
        for (Solver s : {Solver::kDense, Solver::kScalarOne, Solver::kLanesOne, Solver::kLanesAll,
                         Solver::kDefault}) {
          if (s == Solver::kDense && n > dense_largest) continue;
          const std::string name = std::string(vectors ? "vectors/" : "values/") +
                                   layout_name(layout) + "/" + solver_name(s) + "/" +
                                   std::to_string(n);
          registered[name] = {key, s};
          auto* b = (s == Solver::kDense)
                        ? benchmark::RegisterBenchmark(name.c_str(), run_dense, p, vectors)
                        : benchmark::RegisterBenchmark(name.c_str(), run_ours, p, vectors, s);
          // The machine may be shared: the table keeps the fastest of several
          // repetitions, the time a call takes when it has the cores.
          b->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.1);
          b->Repetitions(s == Solver::kDense ? 2 : 5)->ReportAggregatesOnly(false);
        }
      }
    }
  }
}

// Keeps the console output and records the time per call of every run.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      const auto it = registered.find(r.run_name.function_name);
      if (it == registered.end()) continue;
      const auto [key, solver] = it->second;
      const double per_call = r.real_accumulated_time / static_cast<double>(r.iterations);
      auto& best = seconds[key][static_cast<int>(solver)];
      if (!best || per_call < *best) best = per_call;
    }
  }
};

void print_table() {
  std::printf("\nTime per call in ms (real time), threads = %d, lanes = %s\n", all_threads(),
              best_simd_level(SimdLevel::kAvx512) == SimdLevel::kAvx512 ? "AVX-512"
              : best_simd_level(SimdLevel::kAvx512) == SimdLevel::kAvx2 ? "AVX2"
              : best_simd_level(SimdLevel::kAvx512) == SimdLevel::kSse2 ? "SSE2"
                                                                        : "none");
  std::printf(
      "\n| output | poles | n | dense | ours (default) | dense/ours | scalar, 1 thread |"
      " lanes, 1 thread | lanes, all threads | lanes gain | threads gain |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const auto& [key, t] : seconds) {
    const auto& dense = t[static_cast<int>(Solver::kDense)];
    const auto& scalar1 = t[static_cast<int>(Solver::kScalarOne)];
    const auto& lanes1 = t[static_cast<int>(Solver::kLanesOne)];
    const auto& lanes_all = t[static_cast<int>(Solver::kLanesAll)];
    const auto& ours = t[static_cast<int>(Solver::kDefault)];
    std::printf("| %s | %s | %d | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                key.vectors ? "vectors" : "values", layout_name(key.layout), key.n,
                milliseconds(dense).c_str(), milliseconds(ours).c_str(), ratio(dense, ours).c_str(),
                milliseconds(scalar1).c_str(), milliseconds(lanes1).c_str(),
                milliseconds(lanes_all).c_str(), ratio(scalar1, lanes1).c_str(),
                ratio(lanes1, lanes_all).c_str());
  }
  std::printf(
      "\nFastest of 5 repetitions (dense: of 2). lanes gain = scalar 1 thread / lanes 1 thread;"
      " threads gain = lanes 1 thread / lanes all threads; ours (default) = eigen_update's own"
      " choice of plan.\n");
}

// Columns: n, dense values, ours values, dense vectors, ours vectors (seconds,
// spread poles; NaN where not measured).
void write_plot_data(const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", path);
    return;
  }
  std::fprintf(f, "# n dense_values ours_values dense_vectors ours_vectors (seconds per call)\n");
  std::map<int, std::optional<double>[4]> rows;
  for (const auto& [key, t] : seconds) {
    if (key.layout != Layout::kSpread) continue;
    const int base = key.vectors ? 2 : 0;
    rows[key.n][base] = t[static_cast<int>(Solver::kDense)];
    rows[key.n][base + 1] = t[static_cast<int>(Solver::kDefault)];
  }
  for (const auto& [n, v] : rows) {
    std::fprintf(f, "%d", n);
    for (const auto& x : v) {
      if (x) {
        std::fprintf(f, " %.6e", *x);
      } else {
        std::fprintf(f, " NaN");
      }
    }
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

}  // namespace
}  // namespace sorvenat::bench

int main(int argc, char** argv) {
  const char* plot_data = nullptr;
  std::vector<char*> args;
  for (int a = 0; a < argc; ++a) {
    if (std::strncmp(argv[a], "--plot-data=", 12) == 0) {
      plot_data = argv[a] + 12;
    } else {
      args.push_back(argv[a]);
    }
  }
  if (!sorvenat::bench::initialize_benchmarks(args)) return 1;
  sorvenat::bench::register_all();
  // The progress of the runs goes to stderr; stdout gets the table alone.
  sorvenat::bench::Collector collector;
  collector.SetOutputStream(&std::cerr);
  collector.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&collector);
  sorvenat::bench::print_table();
  if (plot_data != nullptr) sorvenat::bench::write_plot_data(plot_data);
  benchmark::Shutdown();
  return 0;
}
