// Seeded random rank-one update problems: the one generator of the tests and
// the benchmarks (bench/ links this library too). The same seed gives the
// same problem on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/execution_plan.h"
#include "solver/types.h"

namespace sorvenat::testing {

struct Problem {
  std::string name;
  std::vector<double> d;  // strictly ascending
  std::vector<double> z;  // no zeros; unit length
  double rho;
};

enum class PoleLayout {
  kSpread,     // uniform on [0, n)
  kClustered,  // a few tight clusters, gaps down to 1e-10
};

enum class WeightLayout {
  kUniform,  // entries of similar size
  kTiny,     // every fifth entry scaled down by 1e-8
};

Problem random_problem(int n, PoleLayout poles, WeightLayout weights, double rho,
                       std::uint64_t seed);

// "spread" or "clustered", as in the problems' names and the benchmarks'.
const char* layout_name(PoleLayout poles);

// Calls eigen_update and returns lambda, q (n-by-n with vectors; without
// them, the work vector, which then holds the last root's delta vector) and
// z as the call left it.
struct Decomposition {
  std::vector<double> lambda;
  std::vector<double> q;
  std::vector<double> z_after;
};
// eigen_update on a test problem, under the default plan or under plan;
// without vectors q holds the workspace.
Decomposition solve(const Problem& p, bool vectors);
Decomposition solve_with(const ExecutionPlan& plan, const Problem& p, bool vectors);

}  // namespace sorvenat::testing
