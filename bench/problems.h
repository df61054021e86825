// Seeded random rank-one update problems for the benchmarks.
#pragma once

#include <cstdint>
#include <vector>

namespace sorvenat::bench {

enum class Layout {
  kSpread,     // poles uniform on [0, n)
  kClustered,  // poles in tight clusters around a tenth as many centres
};

struct Problem {
  std::vector<double> d;  // strictly ascending
  std::vector<double> z;  // no zeros, unit length (a shade inside it)
  double rho;
};

// Well posed: distinct poles, z of unit length with entries of similar size,
// rho near 1. The same seed gives the same problem on every machine.
Problem random_problem(int n, Layout layout, std::uint64_t seed);

const char* layout_name(Layout layout);

}  // namespace sorvenat::bench
