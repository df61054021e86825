// Families of inputs for eig(diag(d) + rho*z*z') with any real data: the
// shapes users bring (repeated poles, zero and tiny weights, downdates,
// unsorted d, signed zeros, long z) and the orders and scales at the edges.
// Each family is a handful of seeded cases; the same on every machine.
#pragma once

#include <string>
#include <vector>

namespace sorvenat::reliability {

struct EigCase {
  std::string name;
  std::vector<double> d, z;
  double rho = 1.0;
};

struct EigFamily {
  std::string name;
  std::vector<EigCase> cases;
};

std::vector<EigFamily> eig_families();

// Distinct spread poles with ordinary weights at order n: where the
// largest root is hardest to finish.
EigCase spread_case(int n, unsigned long long seed);

// Small problems (orders up to 20) with repeated poles, zero weights and rho
// of either sign, for checking the truth itself against the dense solver.
std::vector<EigCase> small_deflated_cases();

}  // namespace sorvenat::reliability
