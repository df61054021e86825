// eig(diag(d) + rho zz') for any real data against the dense solver:
// eigenvalues within its own error, residuals within 10 n eps ||A||,
// orthogonality within 10 n eps, over families of inputs the secular solver
// alone refuses (repeats, zero weights, rho <= 0, unsorted d, signed zeros).
#include "eig/rank_one_eig.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tools/run/decomposition_check.h"

namespace sorvenat {
namespace {

constexpr double kEps = 0x1p-53;

struct EigCase {
  std::string name;
  std::vector<double> d, z;
  double rho;
};

void PrintTo(const EigCase& c, std::ostream* os) {
  *os << c.name;
}

Eigen::MatrixXd dense(const EigCase& c) {
  const Eigen::Index n = static_cast<Eigen::Index>(c.d.size());
  const Eigen::VectorXd z = Eigen::Map<const Eigen::VectorXd>(c.z.data(), n);
  Eigen::MatrixXd a = c.rho * z * z.transpose();
  for (Eigen::Index i = 0; i < n; ++i) a(i, i) += c.d[static_cast<std::size_t>(i)];
  return a;
}

class RankOneEig : public ::testing::TestWithParam<EigCase> {};

// Both paths: the normwise one and full relative accuracy, which must keep
// the normwise bounds too, on data at the edges of the range among them.
void expect_dense_agreement(const EigCase& c, EigAccuracy accuracy) {
  const std::size_t n = c.d.size();
  std::vector<double> lambda(n), q(n * n);
  std::vector<double> values_only(n);
  ASSERT_EQ(rank_one_eig(CallContext{}, c.d, c.z, c.rho, lambda, q.data(),
                         static_cast<std::ptrdiff_t>(n), accuracy),
            EigStatus::kOk);
  ASSERT_EQ(rank_one_eig(CallContext{}, c.d, c.z, c.rho, values_only, nullptr, 0, accuracy),
            EigStatus::kOk);
  if (n == 0) return;

  const Eigen::MatrixXd a = dense(c);
  double norm_z = 0;
  for (const double x : c.z) norm_z += x * x;
  double norm_a = std::fabs(c.rho) * norm_z;
  for (const double x : c.d) norm_a = std::max(norm_a, std::fabs(x) + std::fabs(c.rho) * norm_z);
  const Eigen::VectorXd reference = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(a).eigenvalues();
  const auto nn = static_cast<Eigen::Index>(n);
  for (Eigen::Index i = 0; i < nn; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The dense solver errs too, by up to about 2n eps ||A||; the 16 eps
    // against the truth are held by the MPFR families (eig_families_test).
    const double allowance = (16.0 + 2.0 * static_cast<double>(n)) * kEps * norm_a;
    EXPECT_NEAR(lambda[k], reference(i), allowance) << "lambda " << i + 1;
    EXPECT_NEAR(values_only[k], reference(i), allowance) << "lambda " << i + 1;
    if (i > 0) {
      EXPECT_LE(lambda[k - 1], lambda[k]);
    }
  }
  // Orthonormal columns are promised: the project's decomposition checker
  // holds max|Q'Q - I| and the residuals against ||A|| = max|d| + |rho|
  // ||z||^2 to 10 n eps.
  run::CheckOptions options;
  options.unit_columns = true;
  const run::DecompositionCheck check =
      run::check_decomposition(c.d, c.z, c.rho, lambda, q, options);
  EXPECT_LE(check.orthonormality.value_or(1e300), run::kUnitColumnsLimit);
  EXPECT_LE(check.residual, run::kUnitColumnsLimit);
}

TEST_P(RankOneEig, MatchesTheDenseSolver) {
  for (const EigAccuracy accuracy : {EigAccuracy::kNormwise, EigAccuracy::kRelative}) {
    SCOPED_TRACE(accuracy == EigAccuracy::kRelative ? "relative" : "normwise");
    expect_dense_agreement(GetParam(), accuracy);
  }
}

std::vector<EigCase> cases() {
  std::vector<EigCase> all = {
      {"empty", {}, {}, 1.0},
      {"order one", {2.0}, {3.0}, -0.5},
      {"order two, equal poles", {1.0, 1.0}, {0.6, 0.8}, 1.0},
      {"unsorted with repeats and a zero weight",
       {3.0, -1.0, 3.0, 0.5, 3.0, -1.0},
       {0.2, 0.5, -0.3, 0.0, 0.4, 0.1},
       0.7},
      {"rho negative (a downdate)", {0.0, 1.0, 2.0, 3.0}, {0.5, 0.5, 0.5, 0.5}, -1.0},
      {"rho zero", {3.0, 1.0, 2.0}, {1.0, 1.0, 1.0}, 0.0},
      {"z zero", {3.0, 1.0, 2.0}, {0.0, -0.0, 0.0}, 2.0},
      {"signed zeros", {-0.0, 0.0, 1.0, -0.0}, {0.5, 0.5, 0.5, 0.5}, 1.0},
      {"long z", {0.0, 1.0, 2.0}, {1.0, 2.0, 3.0}, 1.0},
      {"poles one ulp apart",
       {1.0, std::nextafter(1.0, 2.0), std::nextafter(std::nextafter(1.0, 2.0), 2.0), 2.0},
       {0.5, 0.5, 0.5, 0.5},
       1.0},
      {"tiny weights", {0.0, 1.0, 2.0, 3.0}, {0.5, 1e-300, 1e-20, 0.5}, 1.0},
      {"tiny and huge rho", {0.0, 1.0, 2.0}, {0.5, 0.5, 0.5}, 1e-200},
      {"huge rho", {0.0, 1.0, 2.0}, {0.5, 0.5, 0.5}, 1e200},
      {"zero poles, rank-one term below the range",
       {0.0, 0.0, 0.0},
       {1e-170, 2e-170, 1e-171},
       1e-5},
      {"poles subnormals apart", {0.0, 5e-324, 1.5e-323, 1.0}, {0.5, 0.5, 0.5, 0.5}, 1.0},
      {"weights over the range", {-1.0, 0.0, 1.0, 2.0}, {1e-300, 1e150, 1e-150, 1.0}, 1e-300},
      {"a root near 0 between poles of both signs", {-1.0, 2.0, -0.5}, {1.0, 1.0, 0.5}, 1.0 / 0.25},
  };
  // Random families: multiplicities, zero weights, both, rho of either sign.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int t = 0; t < 24; ++t) {
    const int n = 5 + t * 3;
    EigCase c{"random " + std::to_string(t), {}, {}, (t % 3 == 0 ? -1.0 : 1.0) * (0.1 + t)};
    for (int i = 0; i < n; ++i) {
      // Values on a coarse grid repeat; every third case also zeroes weights.
      c.d.push_back(std::round(unit(random) * (t % 2 ? 4.0 : 40.0)) / 4.0);
      c.z.push_back((t % 4 == 1 && i % 3 == 0) ? 0.0 : unit(random));
    }
    all.push_back(c);
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Families, RankOneEig, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<EigCase>& info) {
                           std::string name;
                           for (const char ch : info.param.name)
                             name += std::isalnum(ch) ? ch : '_';
                           return name;
                         });

TEST(RankOneEig, BadInputsAreReported) {
  std::vector<double> lambda(3);
  const std::vector<double> d = {0, 1, 2}, z = {1, 1, 1};
  EXPECT_EQ(rank_one_eig(CallContext{}, d, std::vector<double>{1, 1}, 1.0, lambda, nullptr, 0),
            EigStatus::kSizeMismatch);
  EXPECT_EQ(rank_one_eig(CallContext{}, d, z, NAN, lambda, nullptr, 0), EigStatus::kNotFinite);
  EXPECT_EQ(rank_one_eig(CallContext{}, d, std::vector<double>{1e200, 1e200, 1e200}, 1e100, lambda,
                         nullptr, 0),
            EigStatus::kNotRepresentable);
}

// Matrices of doubles whose ||z|| overflows: rho = 0 (A = diag(d)), and a
// rho so small that rho ||z||^2 is a double. Both answered, normwise, with
// and without the option.
TEST(RankOneEig, HugeWeightsWithAMatrixOfDoubles) {
  struct Row {
    std::vector<double> d, z;
    double rho;
    std::vector<double> lambda;  // to 16 eps ||A||
  };
  const double big = 1.797e308;
  const Row rows[] = {
      {{1, -0.0, -1e300}, {big, big, big}, 0.0, {-1e300, -0.0, 1}},
      {{0, 1}, {1.5e308, 1.5e308}, 5e-324, {0.5, 2 * 5e-324 * 1.5e308 * 1.5e308}},
  };
  for (const Row& row : rows) {
    for (const EigAccuracy accuracy : {EigAccuracy::kNormwise, EigAccuracy::kRelative}) {
      const std::size_t n = row.d.size();
      std::vector<double> lambda(n), q(n * n);
      ASSERT_EQ(rank_one_eig(CallContext{}, row.d, row.z, row.rho, lambda, q.data(),
                             static_cast<std::ptrdiff_t>(n), accuracy),
                EigStatus::kOk);
      const double norm_a = std::max(std::fabs(row.lambda.front()), std::fabs(row.lambda.back()));
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_LE(std::fabs(lambda[i] - row.lambda[i]), 16 * 0x1p-53 * norm_a) << i;
      }
    }
  }
}

}  // namespace
}  // namespace sorvenat
