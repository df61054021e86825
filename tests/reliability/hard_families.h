// Hard but well-posed problems for the secular solver, grouped in families.
//
// Every case meets the solver's preconditions exactly: d strictly ascending,
// no zero in z, rho > 0 and sum z_j^2 <= 1 (z is scaled to just below unit
// length). All data come from fixed seeds, so every run sees the same cases.
#pragma once

#include <string>
#include <vector>

#include "tests/reliability/secular_reference.h"

namespace sorvenat::reliability {

struct HardCase {
  std::string name;
  SecularProblem problem;
};

struct Family {
  std::string name;
  std::vector<HardCase> cases;
};

// Poles that are adjacent doubles, in runs, in clusters, and accumulating
// geometrically at a point.
Family clustered_poles();
// Weights spread from 1e-150 to 1: roots pressed against their poles.
Family tiny_weights();
// rho from 1e-20 to 1e20.
Family extreme_rho();
// Poles graded over forty decades, of one sign and of both.
Family graded_poles();
// Poles 1e9 + [0, 1): half the significand is spent on the offset.
Family large_offset();
// Orders up to 2000.
Family large_orders();

std::vector<Family> all_families();

}  // namespace sorvenat::reliability
