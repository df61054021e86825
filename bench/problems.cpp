/*
 * Builds reproducible problems from one seeded generator, so adding or moving a draw changes the
 * later values for a given seed.
 */
#include "problems.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace sorvenat::bench {

Problem random_problem(int n, Layout layout, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Problem p;
  p.rho = 0.75 + 0.5 * unit(rng);
  p.d.resize(static_cast<std::size_t>(n));
  if (layout == Layout::kSpread) {
    for (auto& x : p.d) x = unit(rng) * n;
  } else {
    // Without the floor of 1, n below 10 would give j % 0.
    const int centres = std::max(1, n / 10);
    for (int j = 0; j < n; ++j) {
      const double width = std::pow(10.0, -3.0 - 5.0 * unit(rng));
      p.d[static_cast<std::size_t>(j)] = static_cast<double>(j % centres) + width * unit(rng);
    }
  }
  std::sort(p.d.begin(), p.d.end());
  for (std::size_t j = 1; j < p.d.size(); ++j) {
    // Compares with the already adjusted predecessor, so three equal poles become three
    // consecutive doubles.
    if (p.d[j] <= p.d[j - 1]) p.d[j] = std::nextafter(p.d[j - 1], 1e300);
  }
  p.z.resize(p.d.size());
  double norm2 = 0.0;
  for (auto& x : p.z) {
    // The offset keeps magnitudes at 0.05 or more before scaling, so no entry is zero.
    x = unit(rng) + 0.05;
    if (unit(rng) < 0.5) x = -x;
    norm2 += x * x;
  }
  const double scale = (1.0 - 1e-15) / std::sqrt(norm2);
  for (auto& x : p.z) x *= scale;
  return p;
}

const char* layout_name(Layout layout) {
  return layout == Layout::kSpread ? "spread" : "clustered";
}

}  // namespace sorvenat::bench
