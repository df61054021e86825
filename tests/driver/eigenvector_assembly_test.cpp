// The product formula for n >= 3: what the columns are, and what the
// assembly leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "solver/secular_root.h"
#include "tools/batch/reference_routines.h"

namespace sorvenat {
namespace {

struct Full {
  std::vector<double> lambda, work, q, z;
};

// z is taken by value because eigen_update overwrites it with the eigenvector weights; the
// caller's vector stays intact and the weights come back in Full::z.
Full run(const std::vector<double>& d, std::vector<double> z, double rho) {
  const index_t n = static_cast<index_t>(d.size());
  const index_t want = 1;
  Full f{std::vector<double>(n), std::vector<double>(n * n), std::vector<double>(n * n),
         std::move(z)};
  reference::eigen_update(CallContext{}, &want, &n, f.lambda.data(), f.work.data(), &n, &rho,
                          d.data(), f.z.data(), f.q.data(), &n);
  return f;
}

// The poles ascend strictly and no weight is zero; the weights mix signs so that the sign test
// below has rows to flip.
const std::vector<double> kD = {-1.0, 0.0, 0.5, 2.0, 2.25, 4.0};
const std::vector<double> kZ = {0.4, -0.3, 0.5, 0.2, -0.45, 0.5};
constexpr double kRho = 2.5;

TEST(EigenvectorAssembly, ColumnsAreOrthogonalWithThePredictedLengths) {
  const Full f = run(kD, kZ, kRho);
  const std::size_t n = kD.size();
  for (std::size_t j = 0; j < n; ++j) {
    double predicted = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      // Entry i of column j is about sqrt(rho) z_i / (d_i - lambda_j), so the squared length is
      // rho times the sum of these squares.
      const double t = kZ[i] / (kD[i] - f.lambda[j]);
      predicted += t * t;
    }
    predicted *= kRho;
    for (std::size_t k = 0; k < n; ++k) {
      double dot = 0.0;
      for (std::size_t i = 0; i < n; ++i) dot += f.q[i + j * n] * f.q[i + k * n];
      if (k == j) {
        EXPECT_NEAR(dot / predicted, 1.0, 1e-13) << "column " << j + 1;
        // This needs data whose squared lengths all stay away from 1, so recheck it when changing
        // kD, kZ or kRho.
        EXPECT_GT(std::fabs(dot - 1.0), 1e-3) << "columns are not normalised";
      } else {
        EXPECT_NEAR(dot, 0.0, 1e-13 * predicted) << "columns " << j + 1 << ", " << k + 1;
      }
    }
  }
}

TEST(EigenvectorAssembly, SignsFollowZAndTheWeightsReturnInZ) {
  std::vector<double> positive = kZ;
  for (auto& x : positive) x = std::fabs(x);
  const Full f = run(kD, kZ, kRho);
  // The roots depend on z only through its squares, so both runs share their eigenvalues and
  // differ only in signs.
  const Full g = run(kD, positive, kRho);
  const std::size_t n = kD.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The weights are the product formula's z-hat, close to sqrt(rho) z.
    EXPECT_NEAR(f.z[i], std::sqrt(kRho) * kZ[i], 1e-14);
    for (std::size_t j = 0; j < n; ++j) {
      const double q = f.q[i + j * n];
      // With rho > 0 the roots interlace the poles. For i = 1, j = 0, lambda_0 lies in (-1, 0), so
      // d_1 - lambda_0 is positive and the entry takes the minus sign of z_1 = -0.3.
      EXPECT_EQ(std::signbit(q), std::signbit(kZ[i] / (kD[i] - f.lambda[j])));
      // Negating z_i flips row i and nothing else, to the bit.
      EXPECT_EQ(q, kZ[i] < 0 ? -g.q[i + j * n] : g.q[i + j * n]);
    }
  }
}

TEST(EigenvectorAssembly, LeavesTheDeltaVectorsAsTheSolverMadeThem) {
  const Full f = run(kD, kZ, kRho);
  const index_t n = static_cast<index_t>(kD.size());
  for (index_t i = 1; i <= n; ++i) {
    std::vector<double> delta(n);
    double lam = 0.0;
    // The solver counts roots from 1 and needs the original kZ, since f.z now holds the weights.
    // Root i = 2 is compared with lambda[1] and work[6] to work[11].
    lam = secular_root(n, i, kD.data(), kZ.data(), delta.data(), kRho);
    EXPECT_EQ(lam, f.lambda[i - 1]);
    for (index_t j = 0; j < n; ++j) EXPECT_EQ(f.work[j + (i - 1) * n], delta[j]);
  }
}

}  // namespace
}  // namespace sorvenat
