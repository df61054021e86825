// The checks every hard family must pass, whichever way it is solved.
#pragma once

#include <functional>
#include <string>

#include "decomposition_checks.h"
#include "hard_families.h"

namespace sorvenat::reliability {

using Solver = std::function<Decomposition(const SecularProblem& problem, bool vectors)>;

// Solves every case of the family with and without eigenvectors and expects:
// the same eigenvalues both ways, bit for bit; all of them finite and
// interlacing; eigenvalue errors <= 32; orthogonality and residuals <= 10
// (Figures units). Prints the figures of every case and the family's worst,
// tagged with `route`.
void check_family(const Family& family, const Solver& solve, const std::string& route);

int family_count();
std::string family_test_name(int index);

}  // namespace sorvenat::reliability
