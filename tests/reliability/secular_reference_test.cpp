// The high-precision reference itself, against closed forms and a dense
// solver, before anything is measured with it.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <Eigen/Dense>
#include <cmath>
#include <string>
#include <vector>

#include "tests/reliability/secular_reference.h"

namespace sorvenat::reliability {
namespace {

TEST(SecularReference, ExactRootsOfOrderTwo) {
  // diag(0, 2) + (1.25, 0.75)(1.25, 0.75)': roots 1 and 25/8 exactly.
  SecularReference reference({{0.0, 2.0}, {1.25, 0.75}, 1.0});
  EXPECT_EQ(reference.root(0), 1.0);
  EXPECT_EQ(reference.root(1), 3.125);
  EXPECT_LT(reference.error_of(0, 1.0), 1e-70);
  EXPECT_EQ(reference.error_of(1, std::nextafter(3.125, 4.0)), std::nextafter(3.125, 4.0) - 3.125);
}

TEST(SecularReference, OrderOneAndInfiniteEstimate) {
  SecularReference reference({{2.0}, {0.5}, 4.0});  // 2 + 4 * 0.25
  EXPECT_EQ(reference.root(0), 3.0);
  EXPECT_TRUE(std::isinf(reference.error_of(0, NAN)));
}

TEST(SecularReference, AgreesWithDenseSolver) {
  const int n = 40;
  SecularProblem problem;
  for (int j = 0; j < n; ++j) {
    problem.d.push_back(j * 0.25 - 3.0);
    problem.z.push_back((j % 3 == 0 ? -1.0 : 1.0) / std::sqrt(n + j % 5));
  }
  problem.rho = 2.5;
  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a(i, j) = problem.rho * problem.z[i] * problem.z[j];
    a(i, i) += problem.d[i];
  }
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> dense(a, Eigen::EigenvaluesOnly);
  SecularReference reference(problem, 256, 2);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(reference.root(i), dense.eigenvalues()(i), 1e-13) << "root " << i;
  }
}

TEST(SecularReference, RootAgainstItsPoleAtExtremeScale) {
  // A root 1e-300 above a pole of size 1e9 is held exactly enough to tell
  // the pole itself from the root.
  SecularProblem problem{{1e9, 1e9 + 1.0, 1e9 + 2.0}, {1e-150, 0.6, 0.6}, 1.0};
  SecularReference reference(problem);
  EXPECT_EQ(reference.root(0), 1e9);
  const double gap = reference.error_of(0, 1e9);
  EXPECT_GT(gap, 0.0);
  EXPECT_LT(gap, 1e-299);
}

// The sign of f(x) = 1/rho + sum_j z_j^2 / (d_j - x) at a double x, from the
// data alone: at 2200 bits every d_j - x is exact (two doubles span at most
// 2098 bits), and the few roundings left are far too small to flip the sign
// of f at a double next to a root.
int secular_sign(const SecularProblem& problem, double x) {
  mpfr_t sum, term;
  mpfr_inits2(2200, sum, term, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_d(sum, problem.rho, MPFR_RNDN);
  mpfr_ui_div(sum, 1, sum, MPFR_RNDN);
  for (std::size_t j = 0; j < problem.d.size(); ++j) {
    mpfr_set_d(term, problem.d[j], MPFR_RNDN);
    mpfr_sub_d(term, term, x, MPFR_RNDN);
    mpfr_ui_div(term, 1, term, MPFR_RNDN);
    mpfr_mul_d(term, term, problem.z[j], MPFR_RNDN);
    mpfr_mul_d(term, term, problem.z[j], MPFR_RNDN);
    mpfr_add(sum, sum, term, MPFR_RNDN);
  }
  const int sign = mpfr_sgn(sum);
  mpfr_clears(sum, term, static_cast<mpfr_ptr>(nullptr));
  return sign;
}

struct ExtremeCase {
  const char* name;
  SecularProblem problem;
};

// Scales at the edges of the double range, as the property tests over scales
// meet them: f is increasing between its poles, so root i rounded to double
// is right when f <= 0 at the double below it and f >= 0 at the double above
// it (a neighbour beyond the root's own bracket is a pole, where f's sign
// says nothing, and is skipped). The offset from the rounded root is then
// below one unit in its last place.
TEST(SecularReference, RootsAtExtremeScales) {
  const std::vector<ExtremeCase> cases = {
      {"pole gaps 1e-300", {{0.0, 1e-300, 2e-300, 3e-300}, {0.5, 0.5, 0.5, 0.5}, 1.0}},
      {"subnormal pole gaps, rho 1e-310",
       {{-1e-320, 0.0, 5e-324, 1e-322}, {0.6, 0.5, 0.4, 0.3}, 1e-310}},
      {"weights 1e-200 relative", {{0.0, 1.0, 2.0, 3.0}, {0.7, 1e-200, 0.5, -3e-201}, 1.0}},
      {"weights whose squares underflow", {{0.0, 1.0, 2.0}, {0.8, 1e-170, 0.6}, 1.0}},
      {"rho 1e150 against a spread of 1e-150", {{0.0, 1e-150, 3e-150}, {0.5, 0.6, 0.6}, 1e150}},
      {"rho 1e-150 against a spread of 1e150", {{-1e150, 0.0, 1e150}, {0.5, 0.6, 0.6}, 1e-150}},
      {"sum z^2 = 1.4e201, rho 1e-200", {{0.0, 1.0, 2.0}, {1e100, -2e100, 3e100}, 1e-200}},
      {"order 2, gap 1e-300, weights 1e150", {{0.0, 1e-300}, {3e150, 4e150}, 1e-300}},
      {"rho 1e19 with two weights 1e-10", {{0.0, 1.0, 2.0}, {0.5, 1e-10, 1e-10}, 1e19}},
      {"order 1, weight 1e150, rho 1e-150", {{1e-300}, {1e150}, 1e-150}},
      {"1e200 and the next two doubles",
       {{1e200, std::nextafter(1e200, INFINITY),
         std::nextafter(std::nextafter(1e200, INFINITY), INFINITY)},
        {1e-50, 2e-50, 1e-50},
        1e-100}},
  };
  for (const ExtremeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SecularProblem& p = c.problem;
    const SecularReference reference(p, 256, 1);
    const int n = reference.order();
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE("root " + std::to_string(i));
      const double root = reference.root(i);
      ASSERT_TRUE(std::isfinite(root));
      const double below = std::nextafter(root, -INFINITY);
      const double above = std::nextafter(root, INFINITY);
      const bool below_in_bracket = below > p.d[i];
      const bool above_in_bracket = i == n - 1 || above < p.d[i + 1];
      if (below_in_bracket) {
        EXPECT_LE(secular_sign(p, below), 0);
      }
      if (above_in_bracket) {
        EXPECT_GE(secular_sign(p, above), 0);
      }
      EXPECT_LE(reference.error_of(i, root), std::max(root - below, above - root));
      // No root sits on its pole (no weight is zero), however close.
      EXPECT_GT(reference.error_of(i, p.d[i]), 0.0L);
    }
  }
}

}  // namespace
}  // namespace sorvenat::reliability
