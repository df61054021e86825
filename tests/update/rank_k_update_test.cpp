// rank_k_update against the dense solver of the matrix it updates, in long
// double: each family with vectors (residual and orthogonality within
// 10 n eps, the eigenvalues within 32 eps ||B||) and without (the same
// eigenvalue bound).
#include "update/rank_k_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/update/update_problems.h"

namespace sorvenat {
namespace {

using test::UpdateProblem;

struct Solved {
  update::UpdateOutcome outcome;
  std::vector<double> lambda, u;
};

Solved solve(const UpdateProblem& p, bool vectors) {
  Solved s;
  const auto n = static_cast<std::size_t>(p.n);
  s.lambda.assign(n, std::nan(""));
  if (vectors) s.u.assign(n * n, std::nan(""));
  update::UpdateArrays a;
  a.n = p.n;
  a.k = p.k;
  a.lambda0 = p.lambda0.data();
  a.u0 = p.u0.data();
  a.v = p.v.data();
  a.rho = p.rho.data();
  a.lambda = s.lambda.data();
  a.u = vectors ? s.u.data() : nullptr;
  s.outcome = update::rank_k_update(CallContext{}, a);
  return s;
}

struct FamilyCase {
  std::string family;
  int n, k;
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
  *os << c.family << "_n" << c.n << "_k" << c.k;
}

class RankKUpdate : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(RankKUpdate, MatchesTheDenseSolver) {
  const FamilyCase& c = GetParam();
  test::UpdateFigures worst;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const UpdateProblem p = test::family_problem(c.family, c.n, c.k, seed);
    // The general solver's 16 eps ||B||, and as much again for the rounding
    // of z = U'v and of U0's own orthonormality (the truth is that of B as
    // U0 gives it: k = 0 shows up to 8 eps ||B|| from U0 alone).
    const double eigenvalue_bound = 32.0;
    for (const bool vectors : {true, false}) {
      SCOPED_TRACE(vectors ? "with vectors" : "values only");
      const Solved s = solve(p, vectors);
      ASSERT_EQ(s.outcome.status, EigStatus::kOk);
      const test::UpdateFigures f = test::measure(p, s.lambda, s.u);
      EXPECT_TRUE(f.ascending);
      if (f.wide_reference) {
        EXPECT_LE(f.eigenvalues, eigenvalue_bound);
      }
      worst.eigenvalues = std::max(worst.eigenvalues, f.eigenvalues);
      if (!vectors) continue;
      EXPECT_LE(f.residual, 10.0);
      EXPECT_LE(f.orthogonality, 10.0);
      worst.residual = std::max(worst.residual, f.residual);
      worst.orthogonality = std::max(worst.orthogonality, f.orthogonality);
    }
  }
  // The worst of the seeds, for the README's table.
  std::printf(
      "%s n = %d, k = %d: eigenvalues %.3f eps ||B|| from the truth, residual "
      "%.3f n eps ||B||, max|U'U - I| %.3f n eps\n",
      c.family.c_str(), c.n, c.k, worst.eigenvalues, worst.residual, worst.orthogonality);
}

INSTANTIATE_TEST_SUITE_P(
    Families, RankKUpdate,
    ::testing::Values(FamilyCase{"distinct", 1, 1}, FamilyCase{"distinct", 2, 1},
                      FamilyCase{"distinct", 7, 2}, FamilyCase{"distinct", 120, 1},
                      FamilyCase{"distinct", 200, 3}, FamilyCase{"low_rank", 150, 1},
                      FamilyCase{"low_rank", 150, 4}, FamilyCase{"repeated", 100, 1},
                      FamilyCase{"repeated", 100, 3}, FamilyCase{"subspace", 160, 1},
                      FamilyCase{"subspace", 160, 5}, FamilyCase{"downdate", 90, 3},
                      FamilyCase{"distinct", 40, 0}, FamilyCase{"repeated", 30, 0}),
    [](const ::testing::TestParamInfo<FamilyCase>& info) {
      return info.param.family + "_n" + std::to_string(info.param.n) + "_k" +
             std::to_string(info.param.k);
    });

// Data in the subnormal range (repeated eigenvalues, weights near 1e-320):
// the reflections that fold equal eigenvalues stay orthogonal, and so U.
// (A length of such weights is rounded to a few bits; a reflection built on
// it left U off orthogonal by 4e-4.)
TEST(RankKUpdate, SubnormalDataKeepTheBasisOrthonormal) {
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    UpdateProblem p = test::family_problem("repeated", 60, 2, seed);
    for (double& e : p.lambda0) e = std::ldexp(e, -1060);
    for (double& e : p.v) e = std::ldexp(e, -1062);
    const Solved s = solve(p, true);
    ASSERT_EQ(s.outcome.status, EigStatus::kOk);
    const test::UpdateFigures f = test::measure(p, s.lambda, s.u);
    EXPECT_TRUE(f.ascending);
    EXPECT_LE(f.orthogonality, 10.0);
  }
}

// A term that adds nothing (rho = 0, v = 0) and k = 0 leave lambda0 sorted
// and U0's columns in that order, exactly.
TEST(RankKUpdate, NoTermIsTheSortAlone) {
  UpdateProblem p = test::family_problem("repeated", 12, 2, 5);
  p.rho[0] = 0.0;
  std::fill(p.v.begin() + 12, p.v.end(), 0.0);
  for (const int k : {0, 2}) {
    p.k = k;
    const Solved s = solve(p, true);
    ASSERT_EQ(s.outcome.status, EigStatus::kOk);
    std::vector<std::size_t> order(12);
    for (std::size_t j = 0; j < 12; ++j) order[j] = j;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return p.lambda0[a] < p.lambda0[b]; });
    for (std::size_t j = 0; j < 12; ++j) {
      EXPECT_EQ(s.lambda[j], p.lambda0[order[j]]);
      for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(s.u[j * 12 + i], p.u0[order[j] * 12 + i]) << "k " << k << " column " << j;
      }
    }
  }
}

// A term whose eigenvalues overflow is reported with its index, not
// returned as Inf.
TEST(RankKUpdate, TermThatOverflowsIsReported) {
  UpdateProblem p = test::family_problem("distinct", 6, 2, 2);
  p.rho = {1e300, 1e300};
  for (double& x : p.v) x = 1e4;
  for (const bool vectors : {true, false}) {
    const Solved s = solve(p, vectors);
    EXPECT_NE(s.outcome.status, EigStatus::kOk);
  }
}

// Deflation shows in the work: a rank-5 start, or v in the span of three
// columns, leaves a few columns of each term's Q for the dense product.
TEST(RankKUpdate, DeflationLeavesFewDenseColumns) {
  for (const char* family : {"low_rank", "subspace", "repeated"}) {
    SCOPED_TRACE(family);
    const UpdateProblem p = test::family_problem(family, 200, 2, 4);
    const Solved s = solve(p, true);
    ASSERT_EQ(s.outcome.status, EigStatus::kOk);
    // low rank: 5 + 1 weights, then one more per term; subspace: 3 per
    // term; repeated: 4 groups.
    EXPECT_LE(s.outcome.dense_columns, 2 * 12) << family;
  }
  const Solved full = solve(test::family_problem("distinct", 200, 2, 4), true);
  EXPECT_EQ(full.outcome.dense_columns, 2 * 200);
}

TEST(RankKUpdate, EmptyOrderIsAnswered) {
  UpdateProblem p;
  p.k = 2;
  p.rho = {1.0, -1.0};
  for (const bool vectors : {true, false}) {
    EXPECT_EQ(solve(p, vectors).outcome.status, EigStatus::kOk);
  }
}

}  // namespace
}  // namespace sorvenat
