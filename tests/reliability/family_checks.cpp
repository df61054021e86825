/*
 * Runs the cases of a family through the given routes and judges the answers against one
 * high-precision reference per case. A case is first checked for its preconditions, then each
 * route solves it twice, with and without eigenvectors, and the two sets of eigenvalues must agree
 * bit for bit. Only the answer with eigenvectors is measured, or shares an earlier route's
 * figures. The figures are printed, held to the bounds and folded into the route's worst, which is
 * printed once all cases are done.
 */
#include "tests/reliability/family_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "tests/reliability/accuracy_bounds.h"

namespace sorvenat::reliability {
namespace {

// The case itself must be well-posed, or its figures mean nothing.
void expect_well_posed(const HardCase& hard) {
  const SecularProblem& p = hard.problem;
  long double sum = 0;
  for (std::size_t j = 0; j < p.d.size(); ++j) {
    if (j > 0) {
      ASSERT_LT(p.d[j - 1], p.d[j]) << hard.name << ": d not strictly ascending at " << j;
    }
    ASSERT_NE(p.z[j], 0.0) << hard.name;
    // The cast comes before the product, so both the square and the sum are formed in long double
    // and not first rounded to double.
    sum += static_cast<long double>(p.z[j]) * p.z[j];
  }
  ASSERT_LE(sum, 1.0L) << hard.name;
  ASSERT_GT(p.rho, 0.0) << hard.name;
}

void print_figures(const std::string& route, const std::string& family, const std::string& label,
                   std::size_t n, const Figures& f, const char* note = "") {
  std::printf(
      "[ figures ] %-6s | %-28s | %-58s | n %4zu | eig %6.3f | eig_n %7.3f | orth %6.3f | res "
      "%6.3f%s%s\n",
      route.c_str(), family.c_str(), label.c_str(), n, f.eigenvalue_error, f.largest_error,
      f.orthogonality, f.residual, f.finite && f.interlacing ? "" : " | NOT FINITE/INTERLACING",
      note);
  // Flushed after each line, so the figures printed so far survive if a later case aborts the
  // process.
  std::fflush(stdout);
}

// Non-fatal expectations: one bad figure still lets the others be reported and the remaining
// routes and cases run. A NaN figure fails too, since a comparison with NaN is false.
void expect_within_bounds(const Figures& figures, std::size_t n) {
  EXPECT_TRUE(figures.finite);
  EXPECT_TRUE(figures.interlacing);
  EXPECT_LE(figures.eigenvalue_error, kEigenvalueBound) << "worst root " << figures.worst_root;
  EXPECT_LE(figures.largest_error, largest_root_bound(n));
  EXPECT_LE(figures.orthogonality, kVectorBound);
  EXPECT_LE(figures.residual, kVectorBound);
}

}  // namespace

void check_family(const Family& family, const std::vector<Route>& routes) {
  std::vector<Figures> worst(routes.size());
  std::size_t largest = 0;
  for (const HardCase& hard : family.cases) {
    SCOPED_TRACE(hard.name);
    expect_well_posed(hard);
    // A fatal assertion leaves only the helper it stands in, so the failure has to be looked up
    // here; without this line an ill-posed case would still be solved and measured.
    if (::testing::Test::HasFatalFailure()) return;
    const SecularProblem& problem = hard.problem;
    const std::size_t n = problem.d.size();
    const SecularReference reference(problem);

    std::vector<Decomposition> results;
    std::vector<Figures> figures;
    for (std::size_t r = 0; r < routes.size(); ++r) {
      SCOPED_TRACE(routes[r].name);
      const Decomposition with_vectors = routes[r].solve(problem, true);
      const Decomposition values_only = routes[r].solve(problem, false);
      ASSERT_EQ(with_vectors.lambda.size(), n);
      ASSERT_EQ(values_only.lambda.size(), n);
      EXPECT_TRUE(same_bits(with_vectors.lambda, values_only.lambda))
          << "the eigenvalues depend on whether eigenvectors are wanted";

      // Looks for the first earlier route with the same bits in both lambda and q; twin == r means
      // there is none, as for the first route.
      std::size_t twin = 0;
      while (twin < r && !(same_bits(results[twin].lambda, with_vectors.lambda) &&
                           same_bits(results[twin].q, with_vectors.q))) {
        ++twin;
      }
      if (twin < r) {
        figures.push_back(figures[twin]);
        const std::string note = " | bit for bit as " + routes[twin].name;
        print_figures(routes[r].name, family.name, hard.name, n, figures.back(), note.c_str());
      } else {
        figures.push_back(measure(problem, reference, with_vectors));
        print_figures(routes[r].name, family.name, hard.name, n, figures.back());
      }
      expect_within_bounds(figures.back(), n);
      worst[r] = worst_of(worst[r], figures.back());
      // Pushed for every route, twin or not, so that results[i] and figures[i] both belong to
      // routes[i]; the twin search relies on that.
      results.push_back(with_vectors);
    }
    largest = std::max(largest, n);
  }
  for (std::size_t r = 0; r < routes.size(); ++r) {
    // The order printed here is the largest of the family, not necessarily that of the case which
    // gave the worst figures.
    print_figures(routes[r].name, family.name, "WORST", largest, worst[r]);
  }
}

int family_count() {
  return static_cast<int>(all_families().size());
}

// Any other character is dropped and makes the next kept one upper case; a digit counts as the
// start of a word, so the e in "1e-20" stays small. "rho 1e-20 to 1e20" becomes "Rho1e20To1e20".
// Texts that differ only in punctuation give the same name.
std::string test_name(const std::string& text) {
  std::string name;
  bool upper = true;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

std::string family_test_name(int index) {
  return test_name(all_families()[index].name);
}

}  // namespace sorvenat::reliability
