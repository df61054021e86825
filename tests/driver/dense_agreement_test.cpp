// Seeded random well-posed problems against Eigen's dense self-adjoint
// solver: eigenvalues; and the orthogonality of the normalised columns and
// the residuals, by the project's decomposition checker.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/problems.h"
#include "tools/run/decomposition_check.h"

namespace sorvenat {
namespace {

using testing::PoleLayout;
using testing::Problem;
using testing::WeightLayout;

constexpr double kEps = std::numeric_limits<double>::epsilon();

struct DenseCase {
  int n;
  PoleLayout poles;
  WeightLayout weights;
  double rho;
};

class DenseAgreement : public ::testing::TestWithParam<DenseCase> {};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its order and rho instead of as raw bytes.
void PrintTo(const DenseCase& c, std::ostream* os) {
  *os << "n = " << c.n << ", rho = " << c.rho;
}

TEST_P(DenseAgreement, EigenvaluesVectorsAndResiduals) {
  const DenseCase c = GetParam();
  // The seed depends on n alone, so each case repeats exactly from run to run; both cases of order
  // 300 use seed 1300 and differ through their layouts and rho.
  const Problem p = testing::random_problem(c.n, c.poles, c.weights, c.rho, 1000 + c.n);
  SCOPED_TRACE(p.name);
  const auto ours = testing::solve(p, true);
  const int n = c.n;

  Eigen::MatrixXd a = Eigen::MatrixXd::Zero(n, n);
  Eigen::Map<const Eigen::VectorXd> z(p.z.data(), n);
  // A = diag(d) + rho z z', formed densely. noalias() lets Eigen write the product straight into
  // a, which is valid because z maps p.z and shares no storage with a.
  a.noalias() = p.rho * z * z.transpose();
  for (int i = 0; i < n; ++i) a(i, i) += p.d[i];
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> dense(a);
  const Eigen::VectorXd& values = dense.eigenvalues();
  // Eigen returns the eigenvalues in ascending order, so the largest magnitude, the 2-norm of A,
  // sits at one of the two ends.
  const double norm = std::max(std::fabs(values(0)), std::fabs(values(n - 1)));
  // Relative to the norm: for n = 300 this is 3000 * 2^-52, about 6.7e-13.
  const double tol = 10.0 * n * kEps;

  double worst_value = 0.0;
  for (int i = 0; i < n; ++i) {
    // Compared index by index, so ours.lambda must ascend as Eigen's values do.
    worst_value = std::max(worst_value, std::fabs(ours.lambda[i] - values(i)));
  }
  EXPECT_LE(worst_value, tol * norm);

  // The vectors through sorvenat-run's decomposition checker: the residuals
  // of the unit-scaled columns against ||A|| = max|d| + |rho| ||z||^2 and
  // max|Qn'Qn - I|, both in n eps with eps = 2^-53.
  const run::DecompositionCheck check =
      run::check_decomposition(p.d, p.z, p.rho, ours.lambda, ours.q);
  EXPECT_LE(check.orthogonality, 10.0);
  EXPECT_LE(check.residual, 10.0);
}

INSTANTIATE_TEST_SUITE_P(
    Seeded, DenseAgreement,
    ::testing::Values(DenseCase{3, PoleLayout::kSpread, WeightLayout::kUniform, 1.0},
                      DenseCase{8, PoleLayout::kSpread, WeightLayout::kTiny, 0.01},
                      DenseCase{40, PoleLayout::kClustered, WeightLayout::kUniform, 1.0},
                      DenseCase{100, PoleLayout::kSpread, WeightLayout::kUniform, 30.0},
                      DenseCase{150, PoleLayout::kClustered, WeightLayout::kTiny, 1.0},
                      DenseCase{300, PoleLayout::kSpread, WeightLayout::kTiny, 5.0},
                      DenseCase{300, PoleLayout::kClustered, WeightLayout::kUniform, 0.1}),
    [](const auto& info) {
      // Test names must be unique within the suite. The two cases of order 300 become
      // n300_spread_tiny and n300_clustered; rho is not part of the name, so cases that differ
      // only in rho would collide.
      const DenseCase& c = info.param;
      std::string name = "n";
      name += std::to_string(c.n);
      name += c.poles == PoleLayout::kSpread ? "_spread" : "_clustered";
      if (c.weights == WeightLayout::kTiny) name += "_tiny";
      return name;
    });

}  // namespace
}  // namespace sorvenat
