// The high-precision reference itself, against closed forms and a dense
// solver, before anything is measured with it.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>

#include "secular_reference.h"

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

}  // namespace
}  // namespace sorvenat::reliability
