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
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "eig/rank_one_eig.h"
#include "tests/reliability/accurate_families.h"
#include "tests/reliability/decomposition_checks.h"
#include "tests/reliability/eig_reference.h"
#include "tests/reliability/random_source.h"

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
  // Beyond the claim (trust_case): roots whose kappa exceeds 1/(8 n eps).
  double ill_conditioned_entry = 0;
  int ill_conditioned = 0;
};

double relative_value_error(const EigReference& truth, int i, double lambda) {
  const long double error = truth.error_of(i, lambda);
  const long double size = std::fabs(static_cast<long double>(truth.value(i)));
  if (error == 0) return 0;
  return static_cast<double>(error / (size * kEps));
}

// The sign that turns column (unit, as the truth's) towards the truth.
double sign_against(const std::vector<double>& truth, const double* column) {
  long double inner = 0;
  for (std::size_t r = 0; r < truth.size(); ++r) inner += truth[r] * column[r];
  return inner < 0 ? -1.0 : 1.0;
}

// Worst relative error of the entries of column j of q against the truth's
// unit vector, the sign taken from their inner product; a zero entry of the
// truth must be an exact zero.
double relative_entry_error(const std::vector<double>& truth, const double* column) {
  const double sign = sign_against(truth, column);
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

#if !defined(SORVENAT_LARGE_ORDERS)
// Worst relative error in eps of the representable entries of column j
// against the truth's unit vector (sign from their inner product): a truth
// entry in the normal range must come within its relative bound (a zero
// for it fails), one below it only to the size of the smallest normal.
double representable_entry_error(const std::vector<double>& truth, const double* column) {
  const double sign = sign_against(truth, column);
  double worst = 0;
  for (std::size_t r = 0; r < truth.size(); ++r) {
    const long double error = std::fabs(sign * column[r] - static_cast<long double>(truth[r]));
    if (std::fabs(truth[r]) < std::numeric_limits<double>::min()) {
      if (error > std::numeric_limits<double>::min())
        return std::numeric_limits<double>::infinity();
      continue;
    }
    worst = std::max(worst, static_cast<double>(error / (std::fabs(truth[r]) * kEps)));
  }
  return worst;
}

// kappa of root i (docs/accurate.md): the magnitude of the secular
// function's terms, 1/|rho| + sum_j |z_j^2 / (d_j - lambda)|, over the
// distance tau from the root to the nearest pole or 0 times the slope, with
// every distance d_j - lambda taken exactly from the truth.
double root_condition(const EigCase& c, const EigReference& truth, int i) {
  long double magnitude = 1.0L / std::fabs(static_cast<long double>(c.rho));
  long double slope = 0;
  long double tau = truth.error_of(i, 0.0);
  for (std::size_t j = 0; j < c.d.size(); ++j) {
    const long double distance = truth.error_of(i, c.d[j]);
    if (distance == 0) return std::numeric_limits<double>::infinity();
    const long double w = static_cast<long double>(c.z[j]) * c.z[j];
    magnitude += w / distance;
    slope += (w / distance) / distance;
    tau = std::min(tau, distance);
  }
  return static_cast<double>(magnitude / (tau * slope));
}

// What the option promises for one case: the normwise bounds always; with
// `relative`, every eigenvalue and every representable entry of the roots'
// unit vectors within 10 n eps of itself.
struct TrustOutcome {
  Normwise normwise;
  Relative relative;
  bool normwise_bits = false;  // the same bits as the normwise path
};

TrustOutcome trust_case(const EigCase& c, bool relative, const std::string& where) {
  const std::size_t n = c.d.size();
  const auto ld = static_cast<std::ptrdiff_t>(n);
  std::vector<double> values(n), lambda(n), q(n * n), plain(n), plain_q(n * n);
  TrustOutcome outcome;
  EXPECT_EQ(
      rank_one_eig(CallContext{}, c.d, c.z, c.rho, values, nullptr, 0, EigAccuracy::kRelative),
      EigStatus::kOk)
      << where;
  EXPECT_EQ(
      rank_one_eig(CallContext{}, c.d, c.z, c.rho, lambda, q.data(), ld, EigAccuracy::kRelative),
      EigStatus::kOk)
      << where;
  EXPECT_EQ(rank_one_eig(CallContext{}, c.d, c.z, c.rho, plain, plain_q.data(), ld), EigStatus::kOk)
      << where;
  EXPECT_TRUE(same_bits(values, lambda)) << where << ": other eigenvalues with vectors";
  outcome.normwise_bits = same_bits(lambda, plain) && same_bits(q, plain_q);
  const EigReference truth(c.d, c.z, c.rho, 2, exact_difference_bits(c.d));

  outcome.normwise = normwise_figures(c, truth, lambda, q, where);
  for (std::size_t i = 0; i < n; ++i) {
    const double value = truth.value(static_cast<int>(i));
    if (std::fabs(value) >= std::numeric_limits<double>::min()) {
      outcome.relative.value = std::max(
          outcome.relative.value, relative_value_error(truth, static_cast<int>(i), lambda[i]));
    }
    const std::vector<double> v = truth.eigenvector(static_cast<int>(i));
    if (v.empty()) continue;
    const double error = representable_entry_error(v, q.data() + i * n);
    // The relative claim holds for roots whose terms cancel by less than
    // 1/(n eps) (docs/accurate.md); beyond, the column is only counted.
    if (root_condition(c, truth, static_cast<int>(i)) * static_cast<double>(n) * kEps < 0.125) {
      outcome.relative.entry = std::max(outcome.relative.entry, error);
    } else {
      outcome.relative.ill_conditioned_entry =
          std::max(outcome.relative.ill_conditioned_entry, error);
      ++outcome.relative.ill_conditioned;
    }
  }
  if (relative) {
    const double bound = kRelativeBound * static_cast<double>(n);
    EXPECT_LE(outcome.relative.value, bound) << where << ": eigenvalue relative error in eps";
    EXPECT_LE(outcome.relative.entry, bound) << where << ": vector entry relative error in eps";
  }
  return outcome;
}

// Inputs that came back wrong with status 0: a tiny weight beside a heavy
// one, a root far below the range beside its pole (these fall back to the
// normwise result, whose eigenvalues are then right to the last bit), and
// an entry of 4.9e-224 (450-digit dense truth) that underflowed to 0; and
// matrices at the bottom of the range that both paths refused.
TEST(AccurateTrust, NoFiniteWrongAnswer) {
  struct Row {
    EigCase c;
    bool relative;
  };
  const Row rows[] = {
      {{"root 1e-420 beside pole 0", {0, 1e-100}, {1e-160, 1}, 1}, false},
      {{"root below the range, gap 1e-86", {0, 1e-86}, {1e-160, 1}, 1}, false},
      {{"weight 8e-156 beside 0.71",
        {-1.7710412550459162e-89, 1.2051392626809676e-86},
        {8.421225255802517e-156, 0.7144870454155607},
        23.8778744470787},
       false},
      {{"bottom of the range, rho ||z||^2 below it",
        {1e-310, 2e-310, 3e-310},
        {1e-310, 1e-310, 1e-310},
        0.5},
       false},
      {{"subnormal poles, z = 1e-200", {1e-320, 2e-320, 3e-320}, {1e-200, 1e-200, 1e-200}, 1},
       false},
      {{"normal poles, z = 1e-310", {2.2e-308, 4.4e-308, 6.6e-308}, {1e-310, 1e-310, 1e-310}, 1},
       false},
      {{"poles 0 and 5e-324", {0, 5e-324}, {1e-160, 1e-160}, 1e-308}, false},
      {{"entry 4.9e-224",
        {-0.5763058239264693, 0.353245772071515, 0.9502952178019384},
        {4.7987811733506386e-82, 0.2577649222431969, -1.531141690838323e-142},
        -1.1491782401237993},
       true},
  };
  for (const Row& row : rows) trust_case(row.c, row.relative, row.c.name);
}

// A survey of the inputs that broke the option: tiny weights (1e-20 to
// 1e-300) beside heavy ones, poles a few ulps apart (around 0, 1 and
// 1e-100), and poles at multiples of 2^-1074 (which both paths refused as
// outOfRange), rho of either sign and many sizes. Every case keeps the
// normwise bounds; the ones the relative path answers (not the normwise
// bits) keep the relative bound on every eigenvalue and representable
// entry. SORVENAT_SURVEY_CASES sets the number of cases.
EigCase survey_case(Random& random, int index) {
  EigCase c;
  c.name = "survey " + std::to_string(index);
  const auto n = static_cast<std::size_t>(random.integer(2, 24));
  if (index % 3 == 2) {
    // Poles at multiples of 2^-1074, weights and rho of any scale: A in the
    // subnormals, or a rank-one term that vanishes beside it.
    long long k = random.integer(0, 50);
    for (std::size_t j = 0; j < n; ++j) {
      k += random.integer(1, 1000);
      c.d.push_back(static_cast<double>(k) * 0x1p-1074);
      c.z.push_back(random.sign() * std::ldexp(random.uniform(0.5, 1.0),
                                               -static_cast<int>(random.integer(0, 1000))));
    }
    c.rho = random.sign() * std::ldexp(1.0, static_cast<int>(random.integer(-1000, 1000)));
    return c;
  }
  const bool graded = (index % 2) == 1;
  const double centre = graded ? std::array<double, 3>{0.0, 1.0, 1e-100}[index / 2 % 3] : 0.0;
  double pole = centre;
  for (std::size_t j = 0; j < n; ++j) {
    if (graded && random.integer(0, 3) > 0) {
      for (long long k = random.integer(1, 4); k > 0; --k) {
        pole = std::nextafter(pole, std::numeric_limits<double>::infinity());
      }
    } else {
      pole += graded ? random.uniform(0.0, 1.0) * std::max(std::fabs(pole), 1e-3)
                     : random.uniform(0.0, 1.0);
    }
    c.d.push_back(pole);
  }
  if (!graded) {
    for (double& x : c.d) x = (x - 0.5 * pole) * std::pow(10.0, -random.integer(0, 100));
  }
  for (std::size_t j = 0; j < n; ++j) {
    const bool tiny = random.integer(0, 2) == 0;
    c.z.push_back(random.sign() * random.uniform(0.1, 1.0) *
                  (tiny ? std::pow(10.0, -static_cast<double>(random.integer(20, 300))) : 1.0));
  }
  c.rho = random.sign() * std::pow(10.0, random.uniform(-3.0, 3.0));
  return c;
}

TEST(AccurateTrust, SurveyOfTinyWeightsAndUlpPoles) {
  const char* count_text = std::getenv("SORVENAT_SURVEY_CASES");
  const int count = count_text != nullptr ? std::atoi(count_text) : 300;
  Random random(20);
  double orthogonality = 0, residual = 0, value = 0, entry = 0, entry_normwise = 0;
  double entry_ill_conditioned = 0;
  int answered = 0, ill_conditioned = 0;
  for (int i = 0; i < count; ++i) {
    const EigCase c = survey_case(random, i);
    const TrustOutcome outcome = trust_case(c, false, c.name);
    orthogonality = std::max(orthogonality, outcome.normwise.orthogonality);
    residual = std::max(residual, outcome.normwise.residual);
    value = std::max(value, outcome.normwise.value);
    if (outcome.normwise_bits) {
      entry_normwise = std::max(entry_normwise, outcome.relative.entry);
      continue;
    }
    ++answered;
    ill_conditioned += outcome.relative.ill_conditioned;
    entry_ill_conditioned = std::max(entry_ill_conditioned, outcome.relative.ill_conditioned_entry);
    const double bound = kRelativeBound * static_cast<double>(c.d.size());
    EXPECT_LE(outcome.relative.value, bound) << c.name << ": eigenvalue relative error in eps";
    EXPECT_LE(outcome.relative.entry, bound) << c.name << ": entry relative error in eps";
    entry = std::max(entry, outcome.relative.entry);
  }
  std::printf(
      "survey: %d cases, %d answered relatively | worst orthogonality %.3f n eps, residual %.3f n "
      "eps ||A||, eigenvalues %.2f eps ||A|| | entries %.2f eps (answered), %.3g eps (normwise "
      "fallback), %.3g eps (%d roots with kappa beyond 1/(8 n eps))\n",
      count, answered, orthogonality, residual, value, entry, entry_normwise, entry_ill_conditioned,
      ill_conditioned);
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
