// The benchmarks' problems: the tests' generator (tests/support/problems.h)
// with entries of similar size and rho near 1.
#pragma once

#include <cstdint>

#include "tests/support/problems.h"

namespace sorvenat::bench {

using testing::layout_name;
using testing::Problem;
using Layout = testing::PoleLayout;

// Well posed: distinct poles, z of unit length with entries of similar size,
// rho drawn from [0.75, 1.25) by the seed.
Problem random_problem(int n, Layout layout, std::uint64_t seed);

}  // namespace sorvenat::bench
