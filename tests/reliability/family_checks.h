// The checks every hard family must pass, whichever way it is solved.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/reliability/decomposition_checks.h"
#include "tests/reliability/hard_families.h"

namespace sorvenat::reliability {

using Solver = std::function<Decomposition(const SecularProblem& problem, bool vectors)>;

struct Route {
  std::string name;
  Solver solve;
};

// Solves every case of the family along every route, with and without
// eigenvectors, and expects of each route: the same eigenvalues both ways,
// bit for bit; all of them finite and interlacing; eigenvalue errors <= 32
// (for the largest root of an order n >= 3: <= max(32, 2 (n + 10)), what its
// stopping rule guarantees); orthogonality and residuals <= 10 (Figures
// units). Prints the figures of every case and the family's worst, per
// route. A route whose results equal an earlier route's bit for bit shares
// its figures (and says so) instead of measuring them again.
void check_family(const Family& family, const std::vector<Route>& routes);

int family_count();
std::string family_test_name(int index);

// A name GoogleTest accepts for a case or family: the words of `text`,
// capitalised and joined ("weights 1e-150 to 1" -> "Weights1e150To1").
std::string test_name(const std::string& text);

}  // namespace sorvenat::reliability
