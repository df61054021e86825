// The iterations for order three and more: roots against a long-double
// reference, exact results at extreme rho, and the limit of 30 evaluations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solver/secular_root.h"
#include "tests/support/reference_roots.h"

namespace sorvenat {
namespace {

struct RootResult {
  double lam;
  std::vector<double> delta;
};

RootResult root(index_t i, const std::vector<double>& d, const std::vector<double>& z, double rho) {
  const index_t n = static_cast<index_t>(d.size());
  RootResult r{0.0, std::vector<double>(d.size(), -7.0)};
  r.lam = secular_root(n, i, d.data(), z.data(), r.delta.data(), rho);
  return r;
}

const double kThird = 1.0 / std::sqrt(3.0);

struct RootCase {
  const char* what;
  std::vector<double> d, z;
  double rho;
  index_t i;
  double approx;  // the value the iteration is expected to settle near
};

class RootAgainstReference : public ::testing::TestWithParam<RootCase> {};

// Test names show the case's description, not its bytes.
void PrintTo(const RootCase& c, std::ostream* os) {
  *os << c.what << ", root " << c.i;
}

// Every path through the two iterations: both halves of (0, rho] for the
// largest root, both origins, the two-pole and three-pole models, and the
// k = 1 and k = n exclusions of the three-pole model.
TEST_P(RootAgainstReference, IsAccurateAndCarriesItsDifferences) {
  const RootCase& c = GetParam();
  const RootResult r = root(c.i, c.d, c.z, c.rho);
  const long double ref = testing::reference_root(c.d, c.z, c.rho, c.i);
  const double scale = std::fabs(c.d.back()) + c.rho;
  EXPECT_NEAR(r.lam, static_cast<double>(ref), 4 * std::numeric_limits<double>::epsilon() * scale);
  EXPECT_NEAR(r.lam, c.approx, 0.01);
  // delta is carried through the iteration, not recomputed: it agrees with
  // d_j - lambda to rounding, and the distance to the origin keeps its sign.
  for (std::size_t j = 0; j < c.d.size(); ++j) {
    const long double exact = static_cast<long double>(c.d[j]) - ref;
    EXPECT_NEAR(r.delta[j], static_cast<double>(exact), 4e-16 * scale) << "j = " << j + 1;
    EXPECT_EQ(std::signbit(r.delta[j]), exact < 0) << "j = " << j + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    PartExamples, RootAgainstReference,
    ::testing::Values(
        RootCase{"largest, upper half, a < 0", {0, 1, 2}, {kThird, kThird, kThird}, 1.0, 3, 2.51},
        RootCase{"largest, lower half", {0, 1, 2, 3}, {0.5, 0.5, 0.5, 0.5}, 1.0, 4, 3.39},
        RootCase{"largest, upper half, a >= 0", {0, 1, 2, 3}, {0.5, 0.5, 0.5, 0.5}, 2.0, 4, 4.06},
        RootCase{"largest, small rho", {0, 1, 2, 3}, {0.5, 0.5, 0.5, 0.5}, 0.25, 4, 3.07},
        RootCase{"interior, origin d_1 (k = 1)", {0, 1, 2}, {kThird, kThird, kThird}, 1.0, 1, 0.21},
        RootCase{
            "interior, origin d_2, two poles", {0, 1, 2}, {kThird, kThird, kThird}, 1.0, 2, 1.28},
        RootCase{"interior, three poles", {0, 1, 2, 3}, {0.125, 1, 0.125, 1}, 1.0, 2, 1.58},
        RootCase{"interior, k = n excludes three poles", {0, 1, 2}, {1, 1, 0.125}, 0.5, 2, 1.69}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// At extreme rho the first estimate already meets the test, and lands on a
// pole or midpoint exactly.
TEST(ExtremeRho, FirstEstimateIsExact) {
  const std::vector<double> d = {0, 1, 2, 3};
  const std::vector<double> z = {0.5, 0.5, 0.5, 0.5};

  RootResult r = root(4, d, z, 1e-20);
  EXPECT_EQ(r.lam, 3.0);
  EXPECT_NEAR(r.delta[3], -2.5e-21, 1e-35);

  r = root(4, d, z, 1e20);
  EXPECT_EQ(r.lam, 1e20);
  for (double x : r.delta) EXPECT_EQ(x, -1e20);

  r = root(2, d, z, 1e-20);
  EXPECT_EQ(r.lam, 1.0);
  EXPECT_EQ(r.delta, (std::vector<double>{-1.0, -2.5e-21, 1.0, 2.0}));

  r = root(2, d, z, 1e20);
  EXPECT_EQ(r.lam, 1.5);
  EXPECT_EQ(r.delta, (std::vector<double>{-1.5, -0.5, 0.5, 1.5}));
}

// With sum z_j^2 = 3 the largest root (about 4.21) lies beyond d_n + rho,
// outside every bracket the iteration can form: every correction is zero and
// the bracket's end is returned after the evaluation limit.
TEST(LargestRoot, RootBeyondRhoIsReturnedBelowIt) {
  const RootResult r = root(3, {0, 1, 2}, {1, 1, 1}, 1.0);
  EXPECT_EQ(r.lam, 3.0);
  EXPECT_EQ(r.delta, (std::vector<double>{-3.0, -2.0, -1.0}));
  EXPECT_GT(testing::reference_root({0, 1, 2}, {1, 1, 1}, 1.0, 3), 4.2L);
}

// A NaN weight makes every test fail; the iteration still ends.
TEST(Iterations, NaNRunsToTheLimitAndReturns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (index_t i : {1, 2, 4}) {
    const RootResult r = root(i, {0, 1, 2, 3}, {0.5, nan, 0.5, 0.5}, 1.0);
    EXPECT_TRUE(std::isnan(r.lam)) << "root " << i;
  }
}

}  // namespace
}  // namespace sorvenat
