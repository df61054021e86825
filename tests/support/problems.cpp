/*
 * Makes rank-one update problems from a seed and runs them through eigen_update. A problem is
 * built in two stages from one generator, first the sorted poles and then the scaled weights, so
 * an added or moved draw changes everything drawn after it. The solving side allocates the output
 * and work arrays, points a SecularArrays at them and copies z first, because the call may change
 * it.
 */
#include "tests/support/problems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "driver/eigen_update.h"

namespace sorvenat::testing {

Problem random_problem(int n, PoleLayout poles, WeightLayout weights, double rho,
                       std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Problem p;
  char name[96];
  std::snprintf(name, sizeof name, "n%d-%s%s-seed%llu", n, layout_name(poles),
                weights == WeightLayout::kTiny ? "-tiny" : "",
                static_cast<unsigned long long>(seed));
  p.name = name;
  p.rho = rho;

  p.d.resize(n);
  if (poles == PoleLayout::kSpread) {
    for (auto& x : p.d) x = unit(rng) * n;
  } else {
    // Clusters of poles a few ulps to 1e-4 apart around a handful of centres.
    const int centres = std::max(1, n / 10);
    // Poles are dealt to the centres in turn: n = 25 gives two centres, 0 and 1, for even and odd
    // j. A draw of 0.5 makes the width 10^-7.
    for (int j = 0; j < n; ++j) {
      const double centre = static_cast<double>(j % centres);
      const double width = std::pow(10.0, -4.0 - 6.0 * unit(rng));
      p.d[j] = centre + width * unit(rng);
    }
  }
  std::sort(p.d.begin(), p.d.end());
  for (int j = 1; j < n; ++j) {
    // Each pole is compared with its already raised neighbour, so three equal values become x, the
    // next double and the one after. This must follow the sort.
    if (p.d[j] <= p.d[j - 1]) p.d[j] = std::nextafter(p.d[j - 1], 1e300);
  }

  p.z.resize(n);
  double norm2 = 0.0;
  for (int j = 0; j < n; ++j) {
    // The size lies between 0.05 and 1.05 before scaling, so no weight is zero.
    double x = unit(rng) + 0.05;
    if (unit(rng) < 0.5) x = -x;
    if (weights == WeightLayout::kTiny && j % 5 == 0) x *= 1e-8;
    p.z[j] = x;
    norm2 += x * x;
  }
  // Unit length, then a shade inside it, so sum z_j^2 <= 1 survives rounding.
  const double scale = (1.0 - 1e-15) / std::sqrt(norm2);
  for (auto& x : p.z) x *= scale;
  return p;
}

const char* layout_name(PoleLayout poles) {
  return poles == PoleLayout::kSpread ? "spread" : "clustered";
}

Decomposition solve_with(const ExecutionPlan& plan, const Problem& p, bool vectors) {
  const std::size_t size = p.d.size();
  Decomposition out;
  out.lambda.assign(size, 0.0);
  // Without vectors q is a one-element placeholder, replaced by the workspace after the call. The
  // workspace then needs only n entries and a leading dimension of 1.
  out.q.assign(vectors ? size * size : 1, 0.0);
  out.z_after = p.z;
  std::vector<double> work(vectors ? size * size : size, -1.0);
  SecularArrays a;
  a.n = static_cast<index_t>(size);
  a.rho = p.rho;
  a.d = p.d.data();
  a.z = out.z_after.data();
  a.lambda = out.lambda.data();
  a.work = work.data();
  a.ldw = vectors ? a.n : 1;
  a.q = vectors ? out.q.data() : nullptr;
  a.ldq = a.ldw;
  eigen_update(plan, a);
  if (!vectors) out.q = work;
  return out;
}

Decomposition solve(const Problem& p, bool vectors) {
  return solve_with(plan_for(CallContext{}, static_cast<index_t>(p.d.size())), p, vectors);
}

}  // namespace sorvenat::testing
