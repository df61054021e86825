// rank_one_eig (eig of diag(d) + rho*z*z' for any real data, orthonormal
// eigenvectors) against the three-argument computation eigen_update on the
// same strictly ascending data, and against the dense symmetric solver; and
// the per-call cost a page loop pays: p = 10000 problems of order 30 solved
// one call each on one thread; and the relative-accuracy path against the
// normwise one per family (accurate_cost.h). Prints the tables of the times
// measured in this run and their ratios.
//
//   sorvenat-eig-bench [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "bench/accurate_cost.h"
#include "bench/bench_problems.h"
#include "bench/benchmark_arguments.h"
#include "bench/dense_baseline.h"
#include "bench/table_cells.h"
#include "contract/call_environment.h"
#include "eig/rank_one_eig.h"
#include "tools/batch/reference_routines.h"

namespace sorvenat::bench {
namespace {

enum class Solver { kDense, kEigenUpdate, kRankOneEig };
constexpr int kSolvers = 3;

// A row of the table: one order with or without vectors, or the page loop.
struct Key {
  bool pages;
  bool vectors;
  int n;
  bool operator<(const Key& o) const {
    return std::tie(pages, vectors, n) < std::tie(o.pages, o.vectors, o.n);
  }
};

constexpr int kPages = 10000;
constexpr int kPageOrder = 30;

std::map<std::string, std::pair<Key, Solver>> registered;
std::map<Key, std::optional<double>[kSolvers]> seconds;  // per call

// Buffers for one problem of order n, made once outside the timed loop.
struct Buffers {
  Buffers(std::size_t n, bool vectors)
      : lambda(n), work(vectors ? n * n : n), q(vectors ? n * n : 1), z(n) {}
  std::vector<double> lambda, work, q, z;
};

void solve_eigen_update(const Problem& p, bool vectors, Buffers& b) {
  const index_t n = static_cast<index_t>(p.d.size());
  const index_t want = vectors ? 1 : 0;
  const index_t ld = vectors ? n : 1;
  // With vectors the driver overwrites z; every call starts from the input.
  std::copy(p.z.begin(), p.z.end(), b.z.begin());
  reference::eigen_update(contract::context_from_environment(), &want, &n, b.lambda.data(),
                          b.work.data(), &ld, &p.rho, p.d.data(), b.z.data(), b.q.data(), &ld);
}

void solve_rank_one_eig(const Problem& p, bool vectors, Buffers& b) {
  const auto n = static_cast<std::ptrdiff_t>(p.d.size());
  rank_one_eig(contract::context_from_environment(), p.d, p.z, p.rho, b.lambda,
               vectors ? b.q.data() : nullptr, vectors ? n : 0);
}

// One call of the chosen solver, its results kept from the optimiser.
void solve(const Problem& p, bool vectors, Solver solver, Buffers& b) {
  if (solver == Solver::kEigenUpdate) {
    solve_eigen_update(p, vectors, b);
  } else {
    solve_rank_one_eig(p, vectors, b);
  }
  benchmark::DoNotOptimize(b.lambda.data());
  benchmark::DoNotOptimize(b.q.data());
  benchmark::ClobberMemory();
}

void run_one(benchmark::State& state, const Problem& p, bool vectors, Solver solver) {
  Buffers b(p.d.size(), vectors);
  for (auto _ : state) solve(p, vectors, solver, b);
}

const std::vector<Problem>& pages() {
  static const std::vector<Problem> all = [] {
    std::vector<Problem> p;
    p.reserve(kPages);
    for (int k = 0; k < kPages; ++k)
      p.push_back(random_problem(kPageOrder, Layout::kSpread, 7 + k));
    return p;
  }();
  return all;
}

// The page loop: every problem solved by one call, one after the other.
void run_pages(benchmark::State& state, bool vectors, Solver solver) {
  Buffers b(kPageOrder, vectors);
  for (auto _ : state) {
    for (const Problem& p : pages()) solve(p, vectors, solver, b);
  }
}

const char* solver_name(Solver s) {
  switch (s) {
    case Solver::kDense:
      return "dense";
    case Solver::kEigenUpdate:
      return "eigen_update";
    case Solver::kRankOneEig:
      return "rank_one_eig";
  }
  return "?";
}

void add(const std::string& name, const Key& key, Solver solver, benchmark::internal::Benchmark* b,
         int repetitions) {
  registered[name] = {key, solver};
  // The machine may be shared: the table keeps the fastest repetition.
  b->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(repetitions);
}

void register_all() {
  const int sizes[] = {10, 30, 100, 200, 400, 1000, 2000, 4000};
  const int dense_largest = 2000;
  std::uint64_t seed = 4049;
  for (bool vectors : {false, true}) {
    for (int n : sizes) {
      const Problem p = random_problem(n, Layout::kSpread, seed++);
      const Key key{false, vectors, n};
      const std::string prefix = std::string(vectors ? "vectors/" : "values/");
      for (Solver s : {Solver::kDense, Solver::kEigenUpdate, Solver::kRankOneEig}) {
        if (s == Solver::kDense && n > dense_largest) continue;
        const std::string name = prefix + solver_name(s) + "/" + std::to_string(n);
        auto* b = s == Solver::kDense
                      ? benchmark::RegisterBenchmark(name.c_str(), run_dense, p, vectors)
                      : benchmark::RegisterBenchmark(name.c_str(), run_one, p, vectors, s);
        add(name, key, s, b, s == Solver::kDense ? 2 : 5);
      }
    }
    for (Solver s : {Solver::kEigenUpdate, Solver::kRankOneEig}) {
      const std::string name = std::string("pages/") + (vectors ? "vectors/" : "values/") +
                               solver_name(s) + "/" + std::to_string(kPageOrder);
      add(name, Key{true, vectors, kPageOrder}, s,
          benchmark::RegisterBenchmark(name.c_str(), run_pages, vectors, s), 3);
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
      if (it == registered.end()) {
        record_accurate_cost(r.run_name.function_name,
                             r.real_accumulated_time / static_cast<double>(r.iterations));
        continue;
      }
      const auto [key, solver] = it->second;
      const double calls = key.pages ? kPages : 1.0;
      const double per_call = r.real_accumulated_time / (static_cast<double>(r.iterations) * calls);
      auto& best = seconds[key][static_cast<int>(solver)];
      if (!best || per_call < *best) best = per_call;
    }
  }
};

void print_table() {
  std::printf(
      "\nTime per call in ms (real time, fastest repetition); pages: %d problems of order %d,"
      " one call each on one thread, time per call\n",
      kPages, kPageOrder);
  std::printf(
      "\n| output | n | dense | eigen_update | rank_one_eig | rank_one_eig / eigen_update |"
      " dense / rank_one_eig |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
  for (const auto& [key, t] : seconds) {
    const auto& dense = t[static_cast<int>(Solver::kDense)];
    const auto& update = t[static_cast<int>(Solver::kEigenUpdate)];
    const auto& eig = t[static_cast<int>(Solver::kRankOneEig)];
    std::printf("| %s%s | %d | %s | %s | %s | %s | %s |\n", key.pages ? "pages, " : "",
                key.vectors ? "vectors" : "values", key.n, milliseconds(dense).c_str(),
                milliseconds(update).c_str(), milliseconds(eig).c_str(), ratio(eig, update).c_str(),
                ratio(dense, eig).c_str());
  }
}

}  // namespace
}  // namespace sorvenat::bench

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  if (!sorvenat::bench::initialize_benchmarks(args)) return 1;
  sorvenat::bench::register_all();
  sorvenat::bench::register_accurate_cost();
  // The progress of the runs goes to stderr; stdout gets the table alone.
  sorvenat::bench::Collector collector;
  collector.SetOutputStream(&std::cerr);
  collector.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&collector);
  sorvenat::bench::print_table();
  sorvenat::bench::print_accurate_cost_table();
  benchmark::Shutdown();
  return 0;
}
