/*
 * Times rank_one_eig under both accuracies on generated data and prints the two times side by
 * side. Registration stores each run's name in `registered`; recording looks a name up there and
 * keeps the shortest time in `seconds`, which the table is printed from. So registration has to
 * come first, then the runs and their recording, then the printing.
 */
#include "bench/accurate_cost.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "bench/bench_problems.h"
#include "bench/table_cells.h"
#include "contract/call_environment.h"
#include "eig/rank_one_eig.h"

namespace sorvenat::bench {
namespace {

struct Data {
  std::vector<double> d, z;
  double rho;
};

// Uniform in [low, high) from the generator's bits (the same on every
// library, unlike the standard distributions).
double uniform(std::mt19937_64& g, double low, double high) {
  // The shift leaves the top 53 bits, which a double holds exactly, and 2^-53 brings them into [0,
  // 1): g() = 2^63 becomes 2^52 * 2^-53 = 0.5, the middle of the range.
  return low + (high - low) * static_cast<double>(g() >> 11) * 0x1p-53;
}

// The families of the accuracy tests at the benchmark's orders.
enum class Family { kSpread, kRootNearZero, kGradedSigns, kWeights };
// A Key stores the enumerator's value, and the table uses it as an index into this array, so the
// order here must stay that of the enum.
constexpr Family kFamilies[] = {Family::kSpread, Family::kRootNearZero, Family::kGradedSigns,
                                Family::kWeights};

const char* family_name(Family f) {
  switch (f) {
    case Family::kSpread:
      return "spread";
    case Family::kRootNearZero:
      return "root near 0";
    case Family::kGradedSigns:
      return "graded, both signs";
    case Family::kWeights:
      return "weights 1e-8..1";
  }
  return "?";
}

const char* family_tag(Family f) {
  switch (f) {
    case Family::kSpread:
      return "spread";
    case Family::kRootNearZero:
      return "near0";
    case Family::kGradedSigns:
      return "graded";
    case Family::kWeights:
      return "weights";
  }
  return "?";
}

Data family_data(Family f, int n, std::uint64_t seed) {
  if (f == Family::kSpread) {
    const Problem p = random_problem(n, Layout::kSpread, seed);
    return {p.d, p.z, p.rho};
  }
  std::mt19937_64 g(seed);
  Data data{{}, {}, 1.0};
  for (int j = 0; j < n; ++j) {
    const double sign = (g() & 1) ? 1.0 : -1.0;
    switch (f) {
      case Family::kRootNearZero:
        // No pole comes nearer to 0 than 0.05, which keeps the divisions by d and d^2 below
        // bounded; one in three is positive, so 0 lies between poles.
        data.d.push_back(j % 3 == 0 ? uniform(g, 0.05, 1.0) : -uniform(g, 0.05, 1.0));
        data.z.push_back(sign * uniform(g, 0.1, 1.0));
        break;
      case Family::kGradedSigns:
        // The exponent runs evenly from -30 at j = 0 to 0 at j = n - 1, so n must be at least 2.
        data.d.push_back(sign * std::pow(10.0, -30.0 + 30.0 * j / (n - 1)));
        data.z.push_back(uniform(g, 0.1, 1.0));
        break;
      default:
        data.d.push_back(uniform(g, -1.0, 1.0));
        data.z.push_back(sign * std::pow(10.0, -8.0 * uniform(g, 0.0, 1.0)));
        break;
    }
  }
  if (f == Family::kRootNearZero) {
    // 1/rho = -f(0) - 1e-13 f'(0) + 1/rho: a root near 1e-13.
    long double sum = 0, slope = 0;
    for (int j = 0; j < n; ++j) {
      const long double w = static_cast<long double>(data.z[j]) * data.z[j];
      sum += w / data.d[j];
      slope += w / (static_cast<long double>(data.d[j]) * data.d[j]);
    }
    // With f(x) = 1/rho + sum_j w_j / (d_j - x), near 0 f is about 1/rho + sum + slope x; setting
    // this to zero at x = 1e-13 gives the divisor here.
    data.rho = static_cast<double>(1.0L / (-sum - 1e-13L * slope));
  }
  return data;
}

struct Key {
  int family;
  bool vectors;
  int n;
  // The map's order is also the order of the table's rows: by family, then values before vectors
  // (false < true), then n ascending.
  bool operator<(const Key& o) const {
    return std::tie(family, vectors, n) < std::tie(o.family, o.vectors, o.n);
  }
};

std::map<std::string, std::pair<Key, bool>> registered;  // name -> key, relative
// A slot stays empty until its run is recorded, for instance when a filter left that run out.
std::map<Key, std::optional<double>[2]> seconds;         // normwise, relative

void run(benchmark::State& state, const Data& data, bool vectors, EigAccuracy accuracy) {
  const std::size_t n = data.d.size();
  std::vector<double> lambda(n), q(vectors ? n * n : 0);
  for (auto _ : state) {
    // The context is read from the environment inside the loop, so its cost is part of the
    // measured time.
    rank_one_eig(contract::context_from_environment(), data.d, data.z, data.rho, lambda,
                 vectors ? q.data() : nullptr, vectors ? static_cast<std::ptrdiff_t>(n) : 0,
                 accuracy);
    benchmark::DoNotOptimize(lambda.data());
    benchmark::DoNotOptimize(q.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

void register_accurate_cost() {
  std::uint64_t seed = 1313;
  for (const Family f : kFamilies) {
    for (const int n : {1000, 4000}) {
      // One problem serves the four runs of a family and order, so that their times compare; the
      // seeds go from 1313 to 1320.
      const Data data = family_data(f, n, seed++);
      for (const bool vectors : {false, true}) {
        for (const bool relative : {false, true}) {
          const std::string name = std::string("accurate/") + family_tag(f) +
                                   (vectors ? "/vectors/" : "/values/") +
                                   (relative ? "relative/" : "normwise/") + std::to_string(n);
          registered[name] = {Key{static_cast<int>(f), vectors, n}, relative};
          // The library keeps its own copy of data, which must outlive this loop because the runs
          // start later.
          benchmark::RegisterBenchmark(name.c_str(), run, data, vectors,
                                       relative ? EigAccuracy::kRelative : EigAccuracy::kNormwise)
              ->UseRealTime()
              ->Unit(benchmark::kMillisecond)
              ->MinTime(0.1)
              ->Repetitions(5);
        }
      }
    }
  }
}

// The name must equal the registered one, without the suffixes the library appends for options
// such as repetitions. Times of 5.2, 4.9 and 5.0 for one name leave 4.9.
bool record_accurate_cost(const std::string& name, double seconds_per_call) {
  const auto it = registered.find(name);
  if (it == registered.end()) return false;
  auto& best = seconds[it->second.first][it->second.second ? 1 : 0];
  if (!best || seconds_per_call < *best) best = seconds_per_call;
  return true;
}

void print_accurate_cost_table() {
  if (seconds.empty()) return;
  std::printf(
      "\nrank_one_eig with full relative accuracy (EigAccuracy::kRelative, the option "
      "'accurate') against the normwise path, ms per call (fastest repetition)\n");
  std::printf("\n| family | output | n | normwise | relative | relative / normwise |\n");
  std::printf("|---|---|---:|---:|---:|---:|\n");
  for (const auto& [key, t] : seconds) {
    std::printf("| %s | %s | %d | %s | %s | %s |\n",
                family_name(kFamilies[static_cast<std::size_t>(key.family)]),
                key.vectors ? "vectors" : "values", key.n, milliseconds(t[0]).c_str(),
                milliseconds(t[1]).c_str(), ratio(t[1], t[0]).c_str());
  }
}

}  // namespace sorvenat::bench
