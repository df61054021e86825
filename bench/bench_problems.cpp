#include "bench/bench_problems.h"

#include <random>

namespace sorvenat::bench {

Problem random_problem(int n, Layout layout, std::uint64_t seed) {
  // rho from a generator of its own, so that the poles and weights are the
  // tests' problem of the same seed.
  std::mt19937_64 rng(seed);
  const double rho = 0.75 + 0.5 * std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  return testing::random_problem(n, layout, testing::WeightLayout::kUniform, rho, seed);
}

}  // namespace sorvenat::bench
