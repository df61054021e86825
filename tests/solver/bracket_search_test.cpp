// Roots whose rational iteration runs out of evaluations: the iteration
// alone returns its last estimate (the fixed bits of secular_root), the
// settled root carries on in its bracket and is right.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "solver/bracket_search.h"
#include "solver/secular_root.h"
#include "tests/support/reference_roots.h"

namespace sorvenat {
namespace {

struct StalledCase {
  const char* what;
  std::vector<double> d, z;
  double rho;
  index_t i;
};

void PrintTo(const StalledCase& c, std::ostream* os) {
  *os << c.what;
}

class StalledRoot : public ::testing::TestWithParam<StalledCase> {};

// rho*z_1^2 some 1e17 times the spread of d, the other weights small: the
// two-pole models on d_{n-1}, d_n grow the estimate by a bounded factor per
// correction and 29 of them stop far below the root. And a root beyond
// d_n + rho (sum z^2 > 1), outside the iteration's bracket altogether.
TEST_P(StalledRoot, IsFinishedInsideItsBracket) {
  const StalledCase& c = GetParam();
  const index_t n = static_cast<index_t>(c.d.size());
  const long double truth = testing::reference_root(c.d, c.z, c.rho, c.i);
  double norm = 0.0;
  for (const double x : c.z) norm += x * x;
  const double scale = std::fabs(c.d.back()) + c.rho * norm;
  const double eps = 0x1p-53;

  std::vector<double> delta(c.d.size());
  double plain = 0.0;
  plain = secular_root(n, c.i, c.d.data(), c.z.data(), delta.data(), c.rho);
  EXPECT_GT(std::fabs(plain - truth), 1e6 * eps * scale) << "the iteration alone was right";

  double settled = 0.0;
  ASSERT_TRUE(settled_root(n, c.i, c.d.data(), c.z.data(), delta.data(), c.rho, &settled));
  EXPECT_LE(std::fabs(settled - truth), 32 * eps * scale);
  // delta belongs to the returned root: d_j - lambda within the same bound.
  for (std::size_t j = 0; j < c.d.size(); ++j) {
    EXPECT_NEAR(delta[j], static_cast<double>(c.d[j] - truth), 32 * eps * scale) << j + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StalledRoot,
    ::testing::Values(StalledCase{"rho 1e19", {0, 1, 2}, {0.5, 1e-10, 1e-10}, 1e19, 3},
                      StalledCase{
                          "rho 1e9, spread 2e-10", {0, 1e-10, 2e-10}, {0.5, 1e-12, 1e-12}, 1e9, 3},
                      StalledCase{"beyond d_n + rho", {0, 1, 2}, {1, 1, 1}, 1.0, 3}));

TEST(StalledRoot, NaNDataAreReportedNotSettled) {
  const std::vector<double> d = {0, 1, 2, 3};
  const std::vector<double> z = {0.5, std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5};
  std::vector<double> delta(4);
  for (index_t i = 1; i <= 4; ++i) {
    double lam = 0.0;
    EXPECT_FALSE(settled_root(4, i, d.data(), z.data(), delta.data(), 1.0, &lam)) << i;
    EXPECT_TRUE(std::isnan(lam)) << i;
  }
}

// The bisection point lies strictly inside the bracket on either side of the
// pole, geometric across decades and arithmetic once the ends are close.
TEST(BracketMidpoint, InsideAndGeometricAcrossDecades) {
  struct Ends {
    double lo, hi;
  };
  for (const Ends e : {Ends{0.0, 1.0}, Ends{1e-300, 1.0}, Ends{1.0, 3.0}, Ends{-1.0, 0.0},
                       Ends{-1e200, -1e-200}, Ends{0.0, 4.9e-324 * 8}}) {
    const double mid = bracket_midpoint(e.lo, e.hi);
    EXPECT_GT(mid, e.lo);
    EXPECT_LT(mid, e.hi);
  }
  EXPECT_NEAR(std::log10(bracket_midpoint(1e-300, 1.0)), -150.0, 1e-9);
  EXPECT_EQ(bracket_midpoint(1.0, 3.0), 2.0);
}

}  // namespace
}  // namespace sorvenat
