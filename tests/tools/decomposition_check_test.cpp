// The O(n^2) check of sorvenat-run against the same figures taken the long
// way (the dense A, long double), and its verdict on decompositions that are
// right but scaled to the ends of the double range, and on wrong ones; for
// sorvenat_eig's promise of unit columns, ascending, also on the columns as
// returned.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/problems.h"
#include "tools/run/decomposition_check.h"

namespace sorvenat::run {
namespace {

using testing::PoleLayout;
using testing::Problem;
using testing::WeightLayout;

struct Solved {
  Problem p;
  std::vector<double> lambda, q;
};

Solved solved(int n, PoleLayout poles, std::uint64_t seed) {
  Solved s{testing::random_problem(n, poles, WeightLayout::kTiny, 2.0, seed), {}, {}};
  const testing::Decomposition dec = testing::solve(s.p, true);
  s.lambda = dec.lambda;
  s.q = dec.q;
  return s;
}

DecompositionCheck check_of(const Solved& s, const CheckOptions& options = {}) {
  return check_decomposition(s.p.d, s.p.z, s.p.rho, s.lambda, s.q, options);
}

// Residual and orthogonality (of the normalised columns), and
// orthonormality (of the columns as given), in n eps from the dense A in
// long double.
struct Truth {
  double residual = 0, orthogonality = 0, orthonormality = 0;
};
Truth dense_figures(const Solved& s) {
  const std::size_t n = s.p.d.size();
  std::vector<long double> qn(s.q.begin(), s.q.end());
  for (std::size_t j = 0; j < n; ++j) {
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += qn[j * n + i] * qn[j * n + i];
    for (std::size_t i = 0; i < n; ++i) qn[j * n + i] /= std::sqrt(sum);
  }
  long double z2 = 0, d_max = 0;
  for (std::size_t i = 0; i < n; ++i) {
    z2 += static_cast<long double>(s.p.z[i]) * s.p.z[i];
    d_max = std::max(d_max, std::fabs(static_cast<long double>(s.p.d[i])));
  }
  const long double norm_a = d_max + std::fabs(static_cast<long double>(s.p.rho)) * z2;
  const long double unit = n * 0x1p-53L;
  Truth t;
  for (std::size_t j = 0; j < n; ++j) {
    long double r2 = 0;
    for (std::size_t r = 0; r < n; ++r) {
      long double aq = 0;
      for (std::size_t c = 0; c < n; ++c) {
        const long double a = static_cast<long double>(s.p.rho) * s.p.z[r] * s.p.z[c] +
                              (r == c ? static_cast<long double>(s.p.d[r]) : 0.0L);
        aq += a * qn[j * n + c];
      }
      const long double res = aq - s.lambda[j] * qn[j * n + r];
      r2 += res * res;
    }
    t.residual = std::max(t.residual, static_cast<double>(std::sqrt(r2) / norm_a / unit));
    for (std::size_t i = 0; i <= j; ++i) {
      long double dot = 0;
      for (std::size_t r = 0; r < n; ++r) dot += qn[i * n + r] * qn[j * n + r];
      const long double loss = std::fabs(dot - (i == j ? 1.0L : 0.0L)) / unit;
      t.orthogonality = std::max(t.orthogonality, static_cast<double>(loss));
      long double raw_dot = 0;
      for (std::size_t r = 0; r < n; ++r)
        raw_dot += static_cast<long double>(s.q[i * n + r]) * s.q[j * n + r];
      const long double raw_loss = std::fabs(raw_dot - (i == j ? 1.0L : 0.0L)) / unit;
      t.orthonormality = std::max(t.orthonormality, static_cast<double>(raw_loss));
    }
  }
  return t;
}

TEST(DecompositionCheck, AgreesWithTheDenseFigures) {
  for (const auto& [n, poles] : {std::pair{3, PoleLayout::kSpread},
                                 {40, PoleLayout::kClustered},
                                 {200, PoleLayout::kSpread},
                                 {150, PoleLayout::kClustered}}) {
    const Solved s = solved(n, poles, 7 + n);
    SCOPED_TRACE(s.p.name);
    const DecompositionCheck check = check_of(s);
    const Truth truth = dense_figures(s);
    // The check's own rounding: a few eps per entry, some sqrt(n) eps over
    // a column, in units of n eps.
    const double rounding = (4.0 + 2.0 * std::sqrt(n)) / n;
    EXPECT_NEAR(check.residual, truth.residual, rounding);
    EXPECT_NEAR(check.orthogonality, truth.orthogonality, rounding);
    EXPECT_EQ(check.orthogonality_columns, static_cast<std::size_t>(n));
    EXPECT_TRUE(check.passed);
  }
}

// Columns scaled far beyond 1e154 or below 1e-154 (their sums of squares
// leave the double range) and A scaled to the ends of the range change
// nothing: powers of two leave every figure as it was, to the bit.
TEST(DecompositionCheck, ScaleOfColumnsAndOfTheMatrixChangesNothing) {
  const Solved s = solved(60, PoleLayout::kClustered, 11);
  const DecompositionCheck plain = check_of(s);
  ASSERT_TRUE(plain.passed);

  Solved columns = s;
  for (std::size_t j = 0; j < 60; ++j) {
    const int exponent = j % 3 == 0 ? 700 : j % 3 == 1 ? -700 : 0;
    for (std::size_t i = 0; i < 60; ++i)
      columns.q[j * 60 + i] = std::ldexp(s.q[j * 60 + i], exponent);
  }
  for (const int exponent : {900, -900}) {
    SCOPED_TRACE(exponent);
    Solved matrix = columns;
    for (double& x : matrix.p.d) x = std::ldexp(x, exponent);
    for (double& x : matrix.lambda) x = std::ldexp(x, exponent);
    matrix.p.rho = std::ldexp(matrix.p.rho, exponent);
    const DecompositionCheck scaled = check_of(matrix);
    EXPECT_EQ(scaled.residual, plain.residual);
    EXPECT_EQ(scaled.orthogonality, plain.orthogonality);
    EXPECT_EQ(scaled.norm_a, std::ldexp(plain.norm_a, exponent));
    EXPECT_TRUE(scaled.passed);
  }
  // Scales that are no power of two round differently, by a few eps.
  Solved decimal = s;
  for (std::size_t i = 0; i < 60 * 60; ++i) decimal.q[i] *= i / 60 % 2 == 0 ? 1e200 : 1e-200;
  const DecompositionCheck check = check_of(decimal);
  EXPECT_NEAR(check.residual, plain.residual, 0.1);
  EXPECT_NEAR(check.orthogonality, plain.orthogonality, 0.1);
  EXPECT_TRUE(check.passed);
}

// The module reads z(1:n) of a longer z; so does the check.
TEST(DecompositionCheck, WeightsPastTheOrderAreNotRead) {
  Solved s = solved(20, PoleLayout::kSpread, 13);
  const DecompositionCheck plain = check_of(s);
  s.p.z.push_back(1e300);
  const DecompositionCheck longer = check_of(s);
  EXPECT_EQ(longer.residual, plain.residual);
  EXPECT_EQ(longer.norm_a, plain.norm_a);
  EXPECT_TRUE(longer.passed);
}

TEST(DecompositionCheck, WrongDecompositionsFail) {
  const Solved s = solved(50, PoleLayout::kSpread, 3);
  auto with = [&s](auto change) {
    Solved wrong = s;
    change(wrong);
    return check_of(wrong);
  };
  const DecompositionCheck swapped = with([](Solved& w) { std::swap(w.lambda[10], w.lambda[11]); });
  EXPECT_GT(swapped.residual, 1e10);
  EXPECT_FALSE(swapped.passed);

  // One entry of a column off by 1e-6 of the column's largest.
  const DecompositionCheck nudged = with([](Solved& w) {
    const auto column = w.q.begin() + 20 * 50;
    const double largest = std::fabs(*std::max_element(
        column, column + 50, [](double a, double b) { return std::fabs(a) < std::fabs(b); }));
    column[3] += 1e-6 * largest;
  });
  EXPECT_GT(nudged.residual, kCheckLimit);
  EXPECT_FALSE(nudged.passed);

  // A repeated eigenpair has residuals as small as the original's; only the
  // orthogonality sees it.
  const DecompositionCheck repeated = with([](Solved& w) {
    std::copy(w.q.begin() + 30 * 50, w.q.begin() + 31 * 50, w.q.begin() + 31 * 50);
    w.lambda[31] = w.lambda[30];
  });
  EXPECT_LE(repeated.residual, kCheckLimit);
  EXPECT_GT(repeated.orthogonality, 1e10);
  EXPECT_FALSE(repeated.passed);

  for (const double bad :
       {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    const DecompositionCheck broken = with([bad](Solved& w) {
      std::fill(w.q.begin() + 5 * 50, w.q.begin() + 6 * 50, 0.0);
      w.q[5 * 50 + 5] = bad;
    });
    EXPECT_TRUE(std::isnan(broken.residual));
    EXPECT_FALSE(broken.passed);
  }
}

// Above the limit for all columns: the sample keeps the last two columns,
// so a repeated largest eigenpair is still seen.
TEST(DecompositionCheck, SampledOrthogonalityKeepsTheEnds) {
  Solved s = solved(300, PoleLayout::kSpread, 5);
  const CheckOptions sampled{.all_columns_up_to = 100, .sampled_columns = 32, .seed = 9};
  const DecompositionCheck full = check_of(s);
  const DecompositionCheck part = check_of(s, sampled);
  EXPECT_EQ(part.orthogonality_columns, 32u);
  EXPECT_EQ(part.sample_seed, 9u);
  EXPECT_EQ(part.residual, full.residual);
  EXPECT_LE(part.orthogonality, full.orthogonality);
  EXPECT_TRUE(part.passed);

  std::copy(s.q.begin() + 298 * 300, s.q.begin() + 299 * 300, s.q.begin() + 299 * 300);
  s.lambda[299] = s.lambda[298];
  EXPECT_FALSE(check_of(s, sampled).passed);
}

// sorvenat_eig's kind of problem, solved by Eigen's dense solver (ascending
// eigenvalues, orthonormal columns): d out of order with every fourth pole
// a repeat, every fifth weight zero, rho of either sign.
Solved dense_solved(int n, double rho, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  Solved s;
  s.p.name = "dense n=" + std::to_string(n) + " rho=" + std::to_string(rho);
  s.p.rho = rho;
  for (int i = 0; i < n; ++i) {
    s.p.d.push_back(i % 4 == 3 ? s.p.d[static_cast<std::size_t>(i) - 2] : 4.0 * uniform(random));
    s.p.z.push_back(i % 5 == 0 ? 0.0 : uniform(random));
  }
  const Eigen::Map<const Eigen::VectorXd> d(s.p.d.data(), n), z(s.p.z.data(), n);
  const Eigen::MatrixXd a = Eigen::MatrixXd(d.asDiagonal()) + rho * z * z.transpose();
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(a);
  s.lambda.assign(eig.eigenvalues().data(), eig.eigenvalues().data() + n);
  s.q.assign(eig.eigenvectors().data(), eig.eigenvectors().data() + n * n);
  return s;
}

const CheckOptions kUnitColumns{.unit_columns = true};

TEST(DecompositionCheck, UnitColumnsAgreeWithTheDenseFigures) {
  for (const auto& [n, rho] :
       {std::pair{1, -0.5}, {2, 3.0}, {7, 0.0}, {40, -2.0}, {120, 0.75}, {90, -1e-3}}) {
    const Solved s = dense_solved(n, rho, 17 + n);
    SCOPED_TRACE(s.p.name);
    const DecompositionCheck check = check_of(s, kUnitColumns);
    const Truth truth = dense_figures(s);
    const double rounding = (4.0 + 2.0 * std::sqrt(n)) / n;
    EXPECT_NEAR(check.residual, truth.residual, rounding);
    EXPECT_NEAR(check.orthogonality, truth.orthogonality, rounding);
    ASSERT_TRUE(check.orthonormality.has_value());
    EXPECT_NEAR(*check.orthonormality, truth.orthonormality, rounding);
    EXPECT_EQ(check.ascending, true);
    EXPECT_EQ(check.limit, kUnitColumnsLimit);
    EXPECT_TRUE(check.passed);
  }
}

// A = 0 (d = 0 and rho = 0) is a problem of its own: every residual is
// exactly zero, which must count as zero, not as 0 / ||A||.
TEST(DecompositionCheck, ZeroMatrixPasses) {
  Solved s{{"zero", {0.0, 0.0, 0.0}, {1.0, -2.0, 3.0}, 0.0}, {0.0, 0.0, 0.0}, {}};
  s.q = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const DecompositionCheck check = check_of(s, kUnitColumns);
  EXPECT_EQ(check.norm_a, 0.0);
  EXPECT_EQ(check.residual, 0.0);
  EXPECT_TRUE(check.passed);
}

// A below the subnormal range: rho z z' with ||A|| about 5e-345, whose
// eigenvalues all round to 0 (and rho z (z'q) to nothing). No double answer
// is closer than the spacing 2^-1074, so the residual is measured against
// u(||A||) = eps ||A|| + 2^-1074 and lambda = 0 passes; a lambda off by a
// few of those spacings more than the matrix itself does not.
TEST(DecompositionCheck, MatrixBelowTheSubnormalRange) {
  Solved s{{"tiny", {0.0, 0.0, 0.0}, {1e-170, 2e-170, 1e-171}, 1e-5}, {0.0, 0.0, 0.0}, {}};
  s.q = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_TRUE(check_of(s, kUnitColumns).passed);
  s.lambda[2] = 0x1p-1000;
  EXPECT_FALSE(check_of(s, kUnitColumns).passed);
}

// What normalising the columns hides, and the order of lambda.
TEST(DecompositionCheck, UnitColumnsCatchLengthsAndOrder) {
  const Solved s = dense_solved(50, -2.0, 3);
  const DecompositionCheck right = check_of(s, kUnitColumns);
  ASSERT_TRUE(right.passed);
  auto with = [&s](auto change) {
    Solved wrong = s;
    change(wrong);
    return wrong;
  };

  // A column at twice its length (exactly): the normalised figures do not
  // move by a bit, the orthonormality is off by 3.
  const Solved doubled = with([](Solved& w) {
    for (std::size_t i = 0; i < 50; ++i) w.q[7 * 50 + i] *= 2.0;
  });
  const DecompositionCheck as_returned = check_of(doubled, kUnitColumns);
  EXPECT_EQ(as_returned.residual, right.residual);
  EXPECT_EQ(as_returned.orthogonality, right.orthogonality);
  EXPECT_NEAR(*as_returned.orthonormality, 3.0 / (50 * 0x1p-53), 1.0);
  EXPECT_FALSE(as_returned.passed);
  EXPECT_TRUE(check_of(doubled).passed);  // sorvenat's columns have any length

  // Lengths off by 1e-12, far under what normalising would show.
  const DecompositionCheck nearly = check_of(with([](Solved& w) {
                                               for (std::size_t i = 0; i < 50; ++i)
                                                 w.q[20 * 50 + i] *= 1.0 + 1e-12;
                                             }),
                                             kUnitColumns);
  EXPECT_GT(*nearly.orthonormality, kUnitColumnsLimit);
  EXPECT_FALSE(nearly.passed);

  // Two eigenpairs swapped: every pair is right, the order is not.
  const DecompositionCheck swapped = check_of(
      with([](Solved& w) {
        std::swap(w.lambda[10], w.lambda[11]);
        std::swap_ranges(w.q.begin() + 10 * 50, w.q.begin() + 11 * 50, w.q.begin() + 11 * 50);
      }),
      kUnitColumns);
  EXPECT_LE(swapped.residual, kUnitColumnsLimit);
  EXPECT_LE(*swapped.orthonormality, kUnitColumnsLimit);
  EXPECT_EQ(swapped.ascending, false);
  EXPECT_FALSE(swapped.passed);
}

}  // namespace
}  // namespace sorvenat::run
