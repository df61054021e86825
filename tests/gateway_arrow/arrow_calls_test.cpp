// sorvenat_arrow with a real z: the outputs for each number requested, the
// bits of the C++ solver, the dense judgement, the option, order 1, pages.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "arrow/arrowhead_eig.h"
#include "tests/gateway_arrow/arrow_fixture.h"

namespace sorvenat::test {
namespace {

using Shapes = std::vector<std::pair<std::int32_t, std::int32_t>>;
using sorvenat::testing::bits;

// Unsorted, with a repeat, a zero weight and alpha among the poles.
const std::vector<double> kD = {2.0, -0.25, 0.5, -0.25, -1.5};
const std::vector<double> kZ = {0.25, -0.5, 0.0, 0.375, -0.5};
// Equal to the pole kD[2], whose weight kZ[2] is 0. That pole is therefore an eigenvalue as it
// stands, and so is -0.25, which occurs twice: two kinds of deflation in a matrix of order 6.
constexpr double kAlpha = 0.5;

struct Direct {
  std::vector<double> lambda, q;
};

// The expected answer, straight from the C++ solver. Q is always computed, column-major with
// leading dimension m = n + 1. A bad status is recorded by EXPECT, which does not stop the test,
// so the vectors are returned even then.
Direct solve_directly(const std::vector<double>& d, const std::vector<double>& z, double alpha,
                      EigAccuracy accuracy = EigAccuracy::kNormwise) {
  const std::size_t m = d.size() + 1;
  Direct r{std::vector<double>(m), std::vector<double>(m * m)};
  EXPECT_EQ(arrowhead_eig(CallContext{}, d, z, alpha, r.lambda, r.q.data(),
                          static_cast<std::ptrdiff_t>(m), accuracy),
            EigStatus::kOk);
  return r;
}

std::vector<ArrayValue> arrow_problem(const std::vector<double>& d, const std::vector<double>& z,
                                      double alpha) {
  return sorvenat::testing::column_inputs(d, z, alpha);
}

std::vector<Complex> as_complex(const std::vector<double>& x) {
  return std::vector<Complex>(x.begin(), x.end());
}

TEST(ArrowCalls, OutputsForEachNumberRequested) {
  // Solved once with vectors and compared with the calls for 0, 1 and 2 outputs, so leaving Q out
  // must not change a bit of lambda.
  const Direct direct = solve_directly(kD, kZ, kAlpha);
  for (const int nlhs : {0, 1, 2}) {
    SCOPED_TRACE(nlhs);
    const CallResult r = call_arrow(nlhs, arrow_problem(kD, kZ, kAlpha));
    ASSERT_FALSE(r.raised) << r.error_text();
    // A call that requests no output still hands back lambda, which the host can assign to ans.
    ASSERT_EQ(r.outputs.size(), nlhs == 2 ? 2u : 1u);
    ASSERT_TRUE(r.outputs[0]);
    EXPECT_EQ(r.outputs[0]->rows, 6);
    EXPECT_EQ(r.outputs[0]->cols, 1);
    EXPECT_EQ(bits(r.outputs[0]->real), bits(direct.lambda));
    if (nlhs == 2) {
      ASSERT_TRUE(r.outputs[1]);
      EXPECT_FALSE(r.outputs[1]->is_complex);
      EXPECT_EQ(bits(r.outputs[1]->real), bits(direct.q));
      // Shapes are listed in order of creation, lambda before Q, and the exact list also shows
      // that no further array was made.
      EXPECT_EQ(r.created_shapes, (Shapes{{6, 1}, {6, 6}}));
    } else {
      EXPECT_EQ(r.created_shapes, (Shapes{{6, 1}}));
    }
  }
}

// Against the dense solver, on deflation kinds and a larger unsorted family,
// with and without the option (its bits those of the relative path).
TEST(ArrowCalls, DecomposesTheArrowhead) {
  std::vector<std::pair<std::vector<double>, std::vector<double>>> cases = {{kD, kZ}};
  std::vector<double> d(60), z(60);
  for (int j = 0; j < 60; ++j) {
    // 37 and 101 have no common factor, so the 60 poles are distinct, out of order and within [-5,
    // 5]: -5, -1.3, 2.4, -4 and so on.
    d[static_cast<std::size_t>(j)] = std::fmod(37.0 * j, 101.0) / 10 - 5;
    // Every seventh weight is zero, and the others are scaled by 1 down to 1e-4 in a cycle of
    // five, so negligible and dominant weights stand side by side.
    z[static_cast<std::size_t>(j)] = j % 7 == 0 ? 0.0 : std::sin(j) * std::pow(10.0, -(j % 5));
  }
  cases.emplace_back(d, z);
  for (const auto& [dc, zc] : cases) {
    // An option is appended as the fourth input only if it is not empty. The upper-case spelling
    // must select the same path as the lower-case one, since both are compared with kRelative.
    for (const char* option : {"", "accurate", "ACCURATE"}) {
      SCOPED_TRACE(option);
      std::vector<ArrayValue> inputs = arrow_problem(dc, zc, -1.25);
      if (*option != '\0') inputs.push_back(char_row(option));
      const CallResult r = call_arrow(2, inputs);
      ASSERT_FALSE(r.raised) << r.error_text();
      const Direct direct = solve_directly(
          dc, zc, -1.25, *option != '\0' ? EigAccuracy::kRelative : EigAccuracy::kNormwise);
      EXPECT_EQ(bits(r.outputs[0]->real), bits(direct.lambda));
      EXPECT_EQ(bits(r.outputs[1]->real), bits(direct.q));
      // Equal bits only show that the module and the C++ solver agree. This check judges the
      // answer against the matrix itself, so an error common to both would still be found.
      expect_decomposition(arrowhead_matrix(dc, as_complex(zc), -1.25),
                           arrow_norm(dc, as_complex(zc), -1.25), r.outputs[0]->real,
                           complex_elements(*r.outputs[1]));
    }
  }
}

// An empty d is the matrix [alpha]: lambda = alpha, Q = 1.
TEST(ArrowCalls, EmptyDIsOrderOne) {
  // Both vectors are 0-by-0, so the order is 0 + 1 and only alpha is left in the matrix.
  const CallResult r = call_arrow(
      2, {ArrayValue::matrix(0, 0, {}), ArrayValue::matrix(0, 0, {}), ArrayValue::scalar(-3.5)});
  ASSERT_FALSE(r.raised) << r.error_text();
  EXPECT_EQ(r.outputs[0]->real, std::vector<double>{-3.5});
  EXPECT_EQ(r.outputs[1]->real, std::vector<double>{1.0});
  EXPECT_EQ(r.outputs[1]->rows, 1);
}

// Pages: lambda (n+1)-by-p and Q (n+1)-by-(n+1)-by-p, each page the bits
// of its single call, alpha one per page or one for all.
TEST(ArrowCalls, PagesAreTheirSingleCalls) {
  const int n = 5, p = 3;
  std::vector<double> d, z;
  for (int k = 0; k < n * p; ++k) {
    d.push_back(std::fmod(13.0 * k, 7.0) / 3);
    // The zeros fall at k = 0, 4, 8 and 12, that is in rows 0 and 4 of the first page, row 3 of
    // the second and row 2 of the third. Each page deflates differently, so a mix-up of pages
    // would show.
    z.push_back(k % 4 == 0 ? 0.0 : 1.0 / (k + 1));
  }
  for (const std::vector<double>& alpha :
       {std::vector<double>{0.5, -2.0, 1.0}, std::vector<double>{0.75}}) {
    const CallResult r = call_arrow(
        2, {ArrayValue::matrix(n, p, d), ArrayValue::matrix(n, p, z), ArrayValue::row(alpha)});
    ASSERT_FALSE(r.raised) << r.error_text();
    EXPECT_EQ(r.outputs[0]->rows, n + 1);
    EXPECT_EQ(r.outputs[0]->cols, p);
    EXPECT_EQ(r.outputs[1]->higher, std::vector<std::int32_t>{p});
    for (int k = 0; k < p; ++k) {
      const auto begin = static_cast<std::ptrdiff_t>(k * n);
      const std::vector<double> dk(d.begin() + begin, d.begin() + begin + n);
      const std::vector<double> zk(z.begin() + begin, z.begin() + begin + n);
      // With a single alpha every page uses element 0; otherwise page k has its own.
      const Direct direct = solve_directly(dk, zk, alpha[alpha.size() > 1 ? k : 0]);
      // Pages of lambda are n + 1 = 6 elements apart and pages of Q 36, because the order exceeds
      // n by one. The third page starts at 12 and 72, while its d and z start at 10.
      const auto lambda_at = r.outputs[0]->real.begin() + k * (n + 1);
      const auto q_at = r.outputs[1]->real.begin() + k * (n + 1) * (n + 1);
      EXPECT_EQ(bits(std::vector<double>(lambda_at, lambda_at + n + 1)), bits(direct.lambda));
      EXPECT_EQ(bits(std::vector<double>(q_at, q_at + (n + 1) * (n + 1))), bits(direct.q));
    }
  }
}

}  // namespace
}  // namespace sorvenat::test
