// The update's own deflation: a group of equal eigenvalues folded into one
// weight leaves the matrix and the orthonormality of the basis as they were,
// and only rounding-level weights are dropped.
#include "update/weight_reduction.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <vector>

#include "tests/update/update_problems.h"
#include "update/projected_weights.h"

namespace sorvenat {
namespace {

constexpr double kEps = 0x1p-53;

TEST(WeightReduction, FoldingKeepsTheMatrixAndTheWeights) {
  const int n = 40;
  const Eigen::MatrixXd u0 = test::random_orthonormal(n, 8);
  std::vector<double> lambda(n);
  for (int i = 0; i < n; ++i) lambda[static_cast<std::size_t>(i)] = i % 3 == 0 ? 0.0 : i % 5;
  Eigen::VectorXd v = Eigen::VectorXd::LinSpaced(n, -1.0, 2.0);
  std::vector<double> z(n);
  update::projected_weights(n, 1, u0.data(), v.data(), z.data(), 1);
  std::vector<double> folded = z;
  const auto reflections = update::fold_equal_eigenvalues(n, lambda.data(), folded.data());
  ASSERT_FALSE(reflections.empty());

  Eigen::MatrixXd basis = u0;
  for (const auto& h : reflections) update::reflect_columns(n, h, basis.data());
  const Eigen::Map<const Eigen::VectorXd> l(lambda.data(), n);
  const double a_change =
      (basis * l.asDiagonal() * basis.transpose() - u0 * l.asDiagonal() * u0.transpose())
          .cwiseAbs()
          .maxCoeff();
  EXPECT_LE(a_change, 8 * n * kEps * l.cwiseAbs().maxCoeff());
  EXPECT_LE((basis.transpose() * basis - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff(),
            4 * n * kEps);
  // The folded weights are those of the new basis, one per group non-zero.
  const Eigen::VectorXd z_new = basis.transpose() * v;
  for (int j = 0; j < n; ++j) {
    EXPECT_NEAR(folded[static_cast<std::size_t>(j)], z_new(j), 8 * n * kEps * v.norm()) << j;
  }
  for (const auto& h : reflections) {
    for (std::size_t i = 1; i < h.members.size(); ++i) EXPECT_EQ(folded[h.members[i]], 0.0);
  }
  // Later terms' weights turn with the basis: H applied to rows of U0'v2.
  const Eigen::VectorXd v2 = Eigen::VectorXd::LinSpaced(n, 3.0, -0.5);
  Eigen::VectorXd z2 = u0.transpose() * v2;
  for (const auto& h : reflections) update::reflect_rows(n, 1, h, z2.data());
  EXPECT_LE((z2 - basis.transpose() * v2).cwiseAbs().maxCoeff(), 8 * n * kEps * v2.norm());
}

TEST(WeightReduction, OnlyRoundingWeightsAreDropped) {
  const int n = 300;
  const Eigen::MatrixXd u0 = test::random_orthonormal(n, 2);
  // v in the span of columns 4 and 100, plus one weight just above the
  // level at column 7.
  const Eigen::VectorXd v = 0.7 * u0.col(4) - 1.3 * u0.col(100) + 16 * kEps * u0.col(7);
  std::vector<double> z(n);
  update::projected_weights(n, 1, u0.data(), v.data(), z.data(), 3);
  update::drop_rounding_weights(n, z.data(), v.norm());
  for (int j = 0; j < n; ++j) {
    const bool kept = j == 4 || j == 100 || j == 7;
    EXPECT_EQ(z[static_cast<std::size_t>(j)] != 0.0, kept) << j;
  }
}

}  // namespace
}  // namespace sorvenat
