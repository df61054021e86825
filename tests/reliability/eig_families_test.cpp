// rank_one_eig, eig(diag(d) + rho*z*z') for any real data, against the truth
// on the families of eig_families.h: the MPFR roots of the deflated problem
// (eig_reference.h), themselves checked against the dense solver first.
// Bounds, with ||A|| = max|d| + |rho| ||z||^2:
//   every eigenvalue within 16 eps ||A||,
//   max_i ||A q_i - lambda_i q_i|| <= 10 n eps ||A||,
//   max |Q'Q - I| <= 10 n eps.
// Each family prints its worst figures in those units; a case outside a
// bound is printed in hex bits.
#include <gtest/gtest.h>
#include <inttypes.h>

#include <Eigen/Dense>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "eig/rank_one_eig.h"
#include "tests/reliability/decomposition_checks.h"
#include "tests/reliability/eig_families.h"
#include "tests/reliability/eig_reference.h"

namespace sorvenat::reliability {
namespace {

constexpr double kValueBound = 16.0;   // eps ||A||
constexpr double kVectorBound = 10.0;  // n eps ||A|| and n eps

Eigen::MatrixXd dense_matrix(const EigCase& c) {
  const auto n = static_cast<Eigen::Index>(c.d.size());
  const Eigen::Map<const Eigen::VectorXd> z(c.z.data(), n);
  Eigen::MatrixXd a = c.rho * (z * z.transpose());
  a.diagonal() += Eigen::Map<const Eigen::VectorXd>(c.d.data(), n);
  return a;
}

std::string hex_bits(const std::vector<double>& values) {
  std::string text;
  char word[24];
  for (const double x : values) {
    std::snprintf(word, sizeof word, " %016" PRIx64, std::bit_cast<std::uint64_t>(x));
    text += word;
  }
  return text;
}

std::string case_in_hex(const EigCase& c) {
  return "rho" + hex_bits({c.rho}) + "\n  d" + hex_bits(c.d) + "\n  z" + hex_bits(c.z);
}

// The truth itself, on every small case (order <= 20) of the families: the
// deflated MPFR eigenvalues agree with the dense solver run in double to
// within its own backward error, a few eps ||A|| at these orders. This
// checks the deflation argument of eig_reference.h (poles kept, weights
// pooled, the negated problem) independently of the code under test.
TEST(EigReference, AgreesWithTheDenseSolverOnSmallCases) {
  int checked = 0;
  double worst = 0;
  std::vector<EigFamily> families = eig_families();
  families.push_back({"small deflated", small_deflated_cases()});
  for (const EigFamily& family : families) {
    for (const EigCase& c : family.cases) {
      const std::size_t n = c.d.size();
      if (n == 0 || n > 20) continue;
      const EigReference truth(c.d, c.z, c.rho);
      ASSERT_EQ(truth.order(), static_cast<int>(n)) << c.name;
      const Eigen::VectorXd dense =
          Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(dense_matrix(c), Eigen::EigenvaluesOnly)
              .eigenvalues();
      const long double unit = rounding_unit(eig_data_norm(c.d, c.z, c.rho));
      for (std::size_t i = 0; i < n; ++i) {
        const double error = static_cast<double>(
            truth.error_of(static_cast<int>(i), dense(static_cast<Eigen::Index>(i))) / unit);
        worst = std::max(worst, error);
        EXPECT_LE(error, 2.0 * static_cast<double>(n))
            << family.name << ", " << c.name << ": eigenvalue " << i;
        if (i > 0) {
          EXPECT_LE(truth.value(static_cast<int>(i) - 1), truth.value(static_cast<int>(i)));
        }
      }
      ++checked;
    }
  }
  std::printf("truth against the dense solver: %d small cases, worst %.2f eps ||A||\n", checked,
              worst);
  EXPECT_GT(checked, 40);
}

struct Worst {
  double value = 0;          // eps ||A||, both calls
  double residual = 0;       // n eps ||A||
  double orthogonality = 0;  // n eps, largest entry of Q'Q - I
  std::string value_case, residual_case, orthogonality_case;
  int largest_n = 0;
};

// The eigenvalues of one call against the truth, in eps ||A||; also checks
// their order.
double eigenvalue_error(const EigReference& truth, const std::vector<double>& lambda,
                        long double unit, const std::string& where) {
  double worst = 0;
  for (std::size_t i = 0; i < lambda.size(); ++i) {
    worst =
        std::max(worst, static_cast<double>(truth.error_of(static_cast<int>(i), lambda[i]) / unit));
    if (i > 0) {
      EXPECT_LE(lambda[i - 1], lambda[i]) << where << ": not ascending at " << i;
    }
  }
  return worst;
}

class EigFamilies : public ::testing::TestWithParam<EigFamily> {};

}  // namespace

void PrintTo(const EigFamily& family, std::ostream* os) {
  *os << family.name;
}

namespace {

TEST_P(EigFamilies, WithinTheBoundsOfTheTruth) {
  const EigFamily& family = GetParam();
  Worst worst;
  for (const EigCase& c : family.cases) {
    const std::size_t n = c.d.size();
    const std::string where = family.name + ", " + c.name;
    std::vector<double> values(n), lambda(n), q(n * n);
    ASSERT_EQ(rank_one_eig(CallContext{}, c.d, c.z, c.rho, values, nullptr, 0), EigStatus::kOk)
        << where;
    ASSERT_EQ(rank_one_eig(CallContext{}, c.d, c.z, c.rho, lambda, q.data(),
                           static_cast<std::ptrdiff_t>(n)),
              EigStatus::kOk)
        << where;
    if (n == 0) continue;
    worst.largest_n = std::max(worst.largest_n, static_cast<int>(n));

    const EigReference truth(c.d, c.z, c.rho, 2);
    const long double norm_a = eig_data_norm(c.d, c.z, c.rho);
    const long double unit = rounding_unit(norm_a);
    const double value_error = std::max(eigenvalue_error(truth, values, unit, where),
                                        eigenvalue_error(truth, lambda, unit, where));
    Figures figures;
    measure_orthonormal(SecularProblem{c.d, c.z, c.rho}, lambda, q, norm_a, figures);
    EXPECT_TRUE(figures.finite) << where;

    const bool inside = value_error <= kValueBound && figures.residual <= kVectorBound &&
                        figures.orthogonality_entry <= kVectorBound;
    EXPECT_TRUE(inside) << where << ": eigenvalues " << value_error << " eps ||A||, residual "
                        << figures.residual << " n eps ||A||, orthogonality "
                        << figures.orthogonality_entry << " n eps\n  "
                        << (n <= 64 ? case_in_hex(c) : std::string("(order too large to print)"));
    if (value_error > worst.value) worst.value = value_error, worst.value_case = c.name;
    if (figures.residual > worst.residual)
      worst.residual = figures.residual, worst.residual_case = c.name;
    if (figures.orthogonality_entry > worst.orthogonality) {
      worst.orthogonality = figures.orthogonality_entry;
      worst.orthogonality_case = c.name;
    }
  }
  std::printf(
      "%-36s %2zu cases, n <= %3d | eigenvalues %6.2f eps||A|| (%s) | residual %5.3f n eps||A|| "
      "(%s) | orthogonality %5.3f n eps (%s)\n",
      family.name.c_str(), family.cases.size(), worst.largest_n, worst.value,
      worst.value_case.c_str(), worst.residual, worst.residual_case.c_str(), worst.orthogonality,
      worst.orthogonality_case.c_str());
}

// The largest root at order 3000, where the secular solver's own stopping
// rule leaves some 570 eps ||A||: rank_one_eig must finish it to the same
// 16 eps ||A|| as every other root. Eigenvalues only (the O(n^3) figures of
// the vectors at this order would take minutes).
TEST(EigLargestRoot, FinishedAtOrder3000) {
  const EigCase c = spread_case(3000, 3000);
  const std::size_t n = c.d.size();
  std::vector<double> lambda(n);
  ASSERT_EQ(rank_one_eig(CallContext{}, c.d, c.z, c.rho, lambda, nullptr, 0), EigStatus::kOk);
  const EigReference truth(c.d, c.z, c.rho, 4);
  const long double unit = rounding_unit(eig_data_norm(c.d, c.z, c.rho));
  const double largest =
      static_cast<double>(truth.error_of(static_cast<int>(n) - 1, lambda[n - 1]) / unit);
  const double all = eigenvalue_error(truth, lambda, unit, c.name);
  std::printf("order %zu: largest root %.2f eps||A||, every root %.2f eps||A||\n", n, largest, all);
  EXPECT_LE(all, kValueBound);
}

INSTANTIATE_TEST_SUITE_P(All, EigFamilies, ::testing::ValuesIn(eig_families()),
                         [](const ::testing::TestParamInfo<EigFamily>& info) {
                           // Numbered: "rho < 0" and "rho = 0" share their letters.
                           // (Appended piece by piece: GCC 12 warns falsely
                           // of overlap on "F" + std::to_string(...).)
                           std::string name = "F";
                           name += std::to_string(info.index);
                           name += '_';
                           for (const char ch : info.param.name) {
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           }
                           return name;
                         });

}  // namespace
}  // namespace sorvenat::reliability
