// Orders 1 and 2: closed forms, exact values and the signs of the vectors.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "solver/secular_root.h"

namespace sorvenat {
namespace {

struct RootResult {
  double lam;
  std::vector<double> delta;
};

// The index i is 1-based. The delta buffer starts at -7.0, which cannot be an entry of a unit
// vector, so an entry the solver leaves unwritten fails the checks on the vector.
RootResult root(index_t i, std::vector<double> d, std::vector<double> z, double rho) {
  const index_t n = static_cast<index_t>(d.size());
  RootResult r{0.0, std::vector<double>(d.size(), -7.0)};
  r.lam = secular_root(n, i, d.data(), z.data(), r.delta.data(), rho);
  return r;
}

TEST(OrderOne, IsTheUpdatedDiagonalWithUnitVector) {
  struct Case {
    double d, z, rho;
  };
  for (const Case c :
       {Case{0.0, 1.0, 1.0}, Case{-3.5, 0.25, 8.0}, Case{1e10, 3e-5, 1e-3}, Case{2.0, 0.0, 5.0}}) {
    const RootResult r = root(1, {c.d}, {c.z}, c.rho);
    // The comparison is exact, so the grouping matters: rho * (z * z) + d may round differently in
    // the last bit. With z = 0 the product vanishes and the root is d itself, here 2.0.
    EXPECT_EQ(r.lam, (c.rho * c.z) * c.z + c.d);
    EXPECT_EQ(r.delta[0], 1.0);
  }
  EXPECT_EQ(root(1, {2.0}, {0.0}, 5.0).lam, 2.0);
}

// Hand-worked cases whose roots are exact in binary.
TEST(OrderTwo, ExactRootsAndVectors) {
  struct Case {
    std::vector<double> d, z;
    index_t i;
    double lam;
    double v1, v2;  // unnormalised direction of the expected eigenvector
  };
  // Each direction is z_j / (d_j - lam), up to a positive factor. In the first row lam = 1 solves
  // 1 + 1.5625 / (0 - 1) + 0.5625 / (2 - 1) = 0, and the vector is (1.25 / -1, 0.75 / 1) = (-1.25,
  // 0.75). In the third, (1 / -0.25, 1.5 / 0.75) = (-4, 2) is written as (-2, 1).
  const std::vector<Case> cases = {
      // Midpoint value exactly 0: root 1 is measured from d_2.
      {{0.0, 2.0}, {1.25, 0.75}, 1, 1.0, -1.25, 0.75},
      {{0.0, 2.0}, {1.25, 0.75}, 2, 25.0 / 8.0, -0.4, -2.0 / 3.0},
      // Midpoint value 3.5 > 0: root 1 is measured from d_1.
      {{0.0, 1.0}, {1.0, 1.5}, 1, 0.25, -2.0, 1.0},
      {{0.0, 1.0}, {1.0, 1.5}, 2, 4.0, -1.0, -2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "root " << c.i << " of z = (" << c.z[0] << ", " << c.z[1] << ")");
    const RootResult r = root(c.i, c.d, c.z, 1.0);
    EXPECT_EQ(r.lam, c.lam);
    const double norm = std::hypot(c.v1, c.v2);
    EXPECT_NEAR(r.delta[0], c.v1 / norm, 2e-16);
    EXPECT_NEAR(r.delta[1], c.v2 / norm, 2e-16);
  }
}

TEST(OrderTwo, UnitVectorsWithSignPattern) {
  std::mt19937_64 rng(7);
  // The lower end 0.01 keeps rho, both weights and the gap between the poles positive. The strict
  // inequalities and the signs below depend on that.
  std::uniform_real_distribution<double> u(0.01, 3.0);
  for (int trial = 0; trial < 200; ++trial) {
    const double d1 = u(rng) - 1.5;
    const std::vector<double> d = {d1, d1 + u(rng)};
    const std::vector<double> z = {u(rng), u(rng)};
    const double rho = u(rng);
    const RootResult low = root(1, d, z, rho);
    const RootResult high = root(2, d, z, rho);
    EXPECT_LT(d[0], low.lam);
    EXPECT_LT(low.lam, d[1]);
    EXPECT_LT(d[1], high.lam);
    for (const RootResult* r : {&low, &high}) {
      EXPECT_NEAR(std::hypot(r->delta[0], r->delta[1]), 1.0, 4e-16);
      EXPECT_LT(r->delta[0], 0.0);  // z_1 > 0 and d_1 < lambda for both roots
    }
    EXPECT_GT(low.delta[1], 0.0);   // d_2 > lambda_1
    EXPECT_LT(high.delta[1], 0.0);  // d_2 < lambda_2
  }
}

TEST(OrderTwo, AnyIndexAboveOneIsTheUpperRoot) {
  const std::vector<double> d = {0.0, 1.0};
  const std::vector<double> z = {1.0, 1.5};
  // The order is taken from d.size(), so index 3 lies beyond n = 2 and must still give the upper
  // root, bit for bit in the value and the vector.
  const RootResult two = root(2, d, z, 1.0);
  const RootResult three = root(3, d, z, 1.0);
  EXPECT_EQ(two.lam, three.lam);
  EXPECT_EQ(two.delta, three.delta);
}

}  // namespace
}  // namespace sorvenat
