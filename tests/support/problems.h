// Seeded random rank-one update problems for property tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Calls eigen_update and returns lambda and (when wanted) q, n-by-n.
struct Decomposition {
  std::vector<double> lambda;
  std::vector<double> q;
  std::vector<double> z_after;
};
Decomposition solve(const Problem& p, bool vectors);

}  // namespace sorvenat::testing
