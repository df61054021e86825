// Seeded random rank-one update problems: the one generator of the tests and
// the benchmarks (bench/ links this library too). The same seed gives the
// same problem on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
Decomposition solve(const Problem& p, bool vectors);

// The same through any routine with eigen_update's arguments.
template <class Update>
Decomposition solve_using(const Problem& p, bool vectors, const Update& update) {
  const index_t n = static_cast<index_t>(p.d.size());
  const index_t want = vectors ? 1 : 0;
  const index_t ld = vectors ? n : 1;
  const std::size_t size = p.d.size();
  Decomposition out;
  out.lambda.assign(size, 0.0);
  out.q.assign(vectors ? size * size : 1, 0.0);
  out.z_after = p.z;
  std::vector<double> work(vectors ? size * size : size, -1.0);
  update(&want, &n, out.lambda.data(), work.data(), &ld, &p.rho, p.d.data(), out.z_after.data(),
         out.q.data(), &ld);
  if (!vectors) out.q = work;
  return out;
}

}  // namespace sorvenat::testing
