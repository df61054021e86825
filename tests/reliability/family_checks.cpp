#include "family_checks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sorvenat::reliability {
namespace {

constexpr double kEigenvalueBound = 32.0;
constexpr double kVectorBound = 10.0;

// The case itself must be well-posed, or its figures mean nothing.
void expect_well_posed(const HardCase& hard) {
  const SecularProblem& p = hard.problem;
  long double sum = 0;
  for (std::size_t j = 0; j < p.d.size(); ++j) {
    if (j > 0) {
      ASSERT_LT(p.d[j - 1], p.d[j]) << hard.name << ": d not strictly ascending at " << j;
    }
    ASSERT_NE(p.z[j], 0.0) << hard.name;
    sum += static_cast<long double>(p.z[j]) * p.z[j];
  }
  ASSERT_LE(sum, 1.0L) << hard.name;
  ASSERT_GT(p.rho, 0.0) << hard.name;
}

void print_figures(const std::string& route, const std::string& family, const std::string& label,
                   std::size_t n, const Figures& f) {
  std::printf("[ figures ] %-6s | %-30s | %-58s | n %4zu | eig %6.3f | orth %6.3f | res %6.3f%s\n",
              route.c_str(), family.c_str(), label.c_str(), n, f.eigenvalue_error, f.orthogonality,
              f.residual, f.finite && f.interlacing ? "" : " | NOT FINITE/INTERLACING");
  std::fflush(stdout);
}

}  // namespace

void check_family(const Family& family, const Solver& solve, const std::string& route) {
  Figures worst;
  std::size_t largest = 0;
  for (const HardCase& hard : family.cases) {
    SCOPED_TRACE(hard.name);
    expect_well_posed(hard);
    if (::testing::Test::HasFatalFailure()) return;
    const SecularProblem& problem = hard.problem;
    const SecularReference reference(problem);

    const Decomposition with_vectors = solve(problem, true);
    const Decomposition values_only = solve(problem, false);
    ASSERT_EQ(with_vectors.lambda.size(), problem.d.size());
    ASSERT_EQ(values_only.lambda.size(), problem.d.size());
    EXPECT_EQ(std::memcmp(with_vectors.lambda.data(), values_only.lambda.data(),
                          problem.d.size() * sizeof(double)),
              0)
        << "the eigenvalues depend on whether eigenvectors are wanted";

    const Figures figures = measure(problem, reference, with_vectors);
    print_figures(route, family.name, hard.name, problem.d.size(), figures);
    EXPECT_TRUE(figures.finite);
    EXPECT_TRUE(figures.interlacing);
    EXPECT_LE(figures.eigenvalue_error, kEigenvalueBound) << "worst root " << figures.worst_root;
    EXPECT_LE(figures.orthogonality, kVectorBound);
    EXPECT_LE(figures.residual, kVectorBound);
    worst = worst_of(worst, figures);
    largest = std::max(largest, problem.d.size());
  }
  print_figures(route, family.name, "WORST", largest, worst);
}

int family_count() {
  return static_cast<int>(all_families().size());
}

std::string family_test_name(int index) {
  const std::string family = all_families()[index].name;
  std::string name;
  bool upper = true;
  for (char c : family) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

}  // namespace sorvenat::reliability
