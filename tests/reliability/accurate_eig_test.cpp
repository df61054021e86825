// rank_one_eig with EigAccuracy::kRelative against the MPFR truth on data
// whose eigenvalues span many decades (accurate_families.h): every
// eigenvalue within 10 n eps of itself, every entry of every unit
// eigenvector of a root within 10 n eps of itself (zero entries exactly
// zero), and the normwise bounds of the plain path still met (eigenvalues
// within 16 eps ||A||, residuals 10 n eps ||A||, |Q'Q - I| 10 n eps).
//
// The truth is held at exact_difference_bits(d) bits, so that every d_j - d_k
// is exact and each root's offset from its pole is far below the doubles'
// rounding; the vector entries z_j / ((d_j - d_k) - tau) come from that split
// form. It is checked against the dense solver in eig_families_test.
//
// Each family prints its worst relative figures with the flag and without it
// (the normwise path on the same data).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "eig/rank_one_eig.h"
#include "tests/reliability/accurate_families.h"
#include "tests/reliability/decomposition_checks.h"
#include "tests/reliability/eig_reference.h"

namespace sorvenat::reliability {
namespace {

constexpr double kEps = 0x1p-53;
constexpr double kRelativeBound = 10.0;  // n eps, relative to each quantity
constexpr double kValueBound = 16.0;     // eps ||A||
constexpr double kVectorBound = 10.0;    // n eps ||A|| and n eps

// Relative errors in eps.
struct Relative {
  double value = 0;  // worst over the eigenvalues
  double entry = 0;  // worst over the entries of the roots' vectors
};

double relative_value_error(const EigReference& truth, int i, double lambda) {
  const long double error = truth.error_of(i, lambda);
  const long double size = std::fabs(static_cast<long double>(truth.value(i)));
  if (error == 0) return 0;
  return static_cast<double>(error / (size * kEps));
}

// Worst relative error of the entries of column j of q against the truth's
// unit vector, the sign taken from their inner product; a zero entry of the
// truth must be an exact zero.
double relative_entry_error(const std::vector<double>& truth, const double* column) {
  long double inner = 0;
  for (std::size_t r = 0; r < truth.size(); ++r) inner += truth[r] * column[r];
  const double sign = inner < 0 ? -1.0 : 1.0;
  double worst = 0;
  for (std::size_t r = 0; r < truth.size(); ++r) {
    const long double got = sign * column[r];
    if (truth[r] == 0) {
      if (got != 0) return std::numeric_limits<double>::infinity();
      continue;
    }
    const long double error = std::fabs(got - truth[r]) / std::fabs(truth[r]);
    worst = std::max(worst, static_cast<double>(error / kEps));
  }
  return worst;
}

Relative relative_errors(const EigReference& truth, const std::vector<double>& lambda,
                         const std::vector<double>& q) {
  Relative r;
  const std::size_t n = lambda.size();
  for (std::size_t i = 0; i < n; ++i) {
    r.value = std::max(r.value, relative_value_error(truth, static_cast<int>(i), lambda[i]));
    const std::vector<double> v = truth.eigenvector(static_cast<int>(i));
    if (!v.empty()) r.entry = std::max(r.entry, relative_entry_error(v, q.data() + i * n));
  }
  return r;
}

// The normwise figures of one result (eigenvalues in eps ||A||, residual in
// n eps ||A||, largest entry of Q'Q - I in n eps), each held to its bound,
// and lambda ascending.
struct Normwise {
  double value = 0;
  double residual = 0;
  double orthogonality = 0;
};

Normwise normwise_figures(const EigCase& c, const EigReference& truth,
                          const std::vector<double>& lambda, const std::vector<double>& q,
                          const std::string& where) {
  const long double norm_a = eig_data_norm(c.d, c.z, c.rho);
  const long double unit = rounding_unit(norm_a);
  Normwise result;
  for (std::size_t i = 0; i < lambda.size(); ++i) {
    result.value = std::max(
        result.value, static_cast<double>(truth.error_of(static_cast<int>(i), lambda[i]) / unit));
    if (i > 0) {
      EXPECT_LE(lambda[i - 1], lambda[i]) << where << ": not ascending at " << i;
    }
  }
  Figures figures;
  measure_orthonormal(SecularProblem{c.d, c.z, c.rho}, lambda, q, norm_a, figures);
  EXPECT_TRUE(figures.finite) << where;
  result.residual = figures.residual;
  result.orthogonality = figures.orthogonality_entry;
  EXPECT_LE(result.value, kValueBound) << where << ": eigenvalues in eps ||A||";
  EXPECT_LE(result.residual, kVectorBound) << where << ": residual in n eps ||A||";
  EXPECT_LE(result.orthogonality, kVectorBound) << where << ": orthogonality in n eps";
  return result;
}

struct Worst {
  Relative accurate, normwise;
  double normwise_bounds = 0;  // the accurate path's figures over their bounds, worst
  std::string value_case, entry_case;
  int largest_n = 0;
  int cases = 0;
};

// One case: both paths, both figures; the accurate one held to its bounds.
void check_case(const EigCase& c, Worst& worst, const std::string& where) {
  const std::size_t n = c.d.size();
  const auto ld = static_cast<std::ptrdiff_t>(n);
  std::vector<double> values(n), lambda(n), q(n * n), plain(n), plain_q(n * n);
  ASSERT_EQ(
      rank_one_eig(CallContext{}, c.d, c.z, c.rho, values, nullptr, 0, EigAccuracy::kRelative),
      EigStatus::kOk);
  ASSERT_EQ(
      rank_one_eig(CallContext{}, c.d, c.z, c.rho, lambda, q.data(), ld, EigAccuracy::kRelative),
      EigStatus::kOk);
  ASSERT_EQ(rank_one_eig(CallContext{}, c.d, c.z, c.rho, plain, plain_q.data(), ld),
            EigStatus::kOk);
  EXPECT_TRUE(same_bits(values, lambda)) << where << ": other eigenvalues with vectors";

  const EigReference truth(c.d, c.z, c.rho, 4, exact_difference_bits(c.d));
  const Relative accurate = relative_errors(truth, lambda, q);
  const Relative normwise = relative_errors(truth, plain, plain_q);
  const double bound = kRelativeBound * static_cast<double>(n);
  EXPECT_LE(accurate.value, bound) << where << ": eigenvalue relative error in eps";
  EXPECT_LE(accurate.entry, bound) << where << ": vector entry relative error in eps";

  // The normwise bounds, which the flag must not give up.
  const Normwise figures = normwise_figures(c, truth, lambda, q, where);
  worst.normwise_bounds =
      std::max({worst.normwise_bounds, figures.value / kValueBound, figures.residual / kVectorBound,
                figures.orthogonality / kVectorBound});
  if (accurate.value > worst.accurate.value)
    worst.accurate.value = accurate.value, worst.value_case = c.name;
  if (accurate.entry > worst.accurate.entry)
    worst.accurate.entry = accurate.entry, worst.entry_case = c.name;
  worst.normwise.value = std::max(worst.normwise.value, normwise.value);
  worst.normwise.entry = std::max(worst.normwise.entry, normwise.entry);
  worst.largest_n = std::max(worst.largest_n, static_cast<int>(n));
  ++worst.cases;
}

// The normwise bounds alone, with the relative figures printed: for the
// families of the normwise path (eig_families.h), data of every scale among
// them.
void check_normwise_family(const EigFamily& family) {
  Worst worst;
  double value_worst = 0, residual_worst = 0, orthogonality_worst = 0;
  for (const EigCase& c : family.cases) {
    const std::size_t n = c.d.size();
    const std::string where = family.name + ", " + c.name;
    std::vector<double> values(n), lambda(n), q(n * n);
    ASSERT_EQ(
        rank_one_eig(CallContext{}, c.d, c.z, c.rho, values, nullptr, 0, EigAccuracy::kRelative),
        EigStatus::kOk)
        << where;
    ASSERT_EQ(rank_one_eig(CallContext{}, c.d, c.z, c.rho, lambda, q.data(),
                           static_cast<std::ptrdiff_t>(n), EigAccuracy::kRelative),
              EigStatus::kOk)
        << where;
    EXPECT_TRUE(same_bits(values, lambda)) << where;
    if (n == 0) continue;
    const EigReference truth(c.d, c.z, c.rho, 4);
    const Normwise figures = normwise_figures(c, truth, lambda, q, where);
    value_worst = std::max(value_worst, figures.value);
    residual_worst = std::max(residual_worst, figures.residual);
    orthogonality_worst = std::max(orthogonality_worst, figures.orthogonality);
    const Relative relative = relative_errors(truth, lambda, q);
    worst.accurate.value = std::max(worst.accurate.value, relative.value);
    worst.accurate.entry = std::max(worst.accurate.entry, relative.entry);
    worst.largest_n = std::max(worst.largest_n, static_cast<int>(n));
  }
  std::printf(
      "%-36s n <= %4d | eigenvalues %6.2f eps||A|| | residual %5.3f n eps||A|| | orthogonality "
      "%5.3f n eps | relative: eigenvalues %9.3g eps, entries %9.3g eps\n",
      family.name.c_str(), worst.largest_n, value_worst, residual_worst, orthogonality_worst,
      worst.accurate.value, worst.accurate.entry);
}

void check_family(const EigFamily& family) {
  Worst worst;
  for (const EigCase& c : family.cases) {
    check_case(c, worst, family.name + ", " + c.name);
  }
  std::printf(
      "%-34s %2d cases, n <= %4d | eigenvalues %6.2f eps (%s), normwise path %9.3g eps | "
      "entries %6.2f eps (%s), normwise path %9.3g eps | normwise bounds at %.2f of theirs\n",
      family.name.c_str(), worst.cases, worst.largest_n, worst.accurate.value,
      worst.value_case.c_str(), worst.normwise.value, worst.accurate.entry,
      worst.entry_case.c_str(), worst.normwise.entry, worst.normwise_bounds);
}

class AccurateFamilies : public ::testing::TestWithParam<EigFamily> {};

TEST_P(AccurateFamilies, EveryEigenvalueAndEntryRelativelyAccurate) {
  check_family(GetParam());
}

#if !defined(SORVENAT_LARGE_ORDERS)
// The truth itself, for relative figures: at exact_difference_bits(d) and
// at 256 bits more, every eigenvalue and every vector entry of the cases of
// order <= 80 agree to their rounding to doubles (half an ulp, at most 1 eps
// relative), so the figures above measure the code, not the reference.
TEST(AccurateTruth, TheSameAtHigherPrecision) {
  int compared = 0;
  for (const EigFamily& family : accurate_families()) {
    for (const EigCase& c : family.cases) {
      if (c.d.size() > 80) continue;
      const std::string where = family.name + ", " + c.name;
      const long bits = exact_difference_bits(c.d);
      const EigReference truth(c.d, c.z, c.rho, 4, bits);
      const EigReference finer(c.d, c.z, c.rho, 4, bits + 256);
      for (int i = 0; i < truth.order(); ++i) {
        const double value = truth.value(i);
        EXPECT_LE(relative_value_error(finer, i, value), 1.0 + 0x1p-7) << where << ": " << i;
        const std::vector<double> v = truth.eigenvector(i);
        const std::vector<double> w = finer.eigenvector(i);
        ASSERT_EQ(v.size(), w.size()) << where;
        for (std::size_t r = 0; r < v.size(); ++r) {
          const double tolerance = 0x1p-52 * std::fabs(w[r]);
          EXPECT_LE(std::fabs(v[r] - w[r]), tolerance)
              << where << ": vector " << i << ", row " << r;
        }
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 500);
}
#endif

class NormwiseFamilies : public ::testing::TestWithParam<EigFamily> {};

TEST_P(NormwiseFamilies, WithinTheNormwiseBounds) {
  check_normwise_family(GetParam());
}

std::string family_test_name(const ::testing::TestParamInfo<EigFamily>& info) {
  std::string name = "F";
  name += std::to_string(info.index);
  name += '_';
  for (const char ch : info.param.name) {
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  }
  return name;
}

#if defined(SORVENAT_LARGE_ORDERS)
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NormwiseFamilies);
INSTANTIATE_TEST_SUITE_P(Large, AccurateFamilies, ::testing::ValuesIn(accurate_families(true)),
                         family_test_name);
#else
INSTANTIATE_TEST_SUITE_P(All, NormwiseFamilies, ::testing::ValuesIn(eig_families()),
                         family_test_name);
INSTANTIATE_TEST_SUITE_P(All, AccurateFamilies, ::testing::ValuesIn(accurate_families()),
                         family_test_name);
#endif

}  // namespace

void PrintTo(const EigFamily& family, std::ostream* os) {
  *os << family.name;
}

}  // namespace sorvenat::reliability
