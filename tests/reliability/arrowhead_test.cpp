// The arrowhead [diag(d) z; z' alpha] (arrowhead_eig) against its MPFR
// truth, family by family: on both paths every eigenvalue within 16 eps
// ||A||, max|Q'Q - I| <= 10 N eps and every residual within 10 N eps ||A||
// (N = n + 1 the order, ||A|| the spectral norm from the truth); with
// 'accurate', on the relative families, every eigenvalue and every entry of
// a simple eigenvalue's unit vector within 10 N eps of itself. Each family
// prints its worst figures for both paths in the units of their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "arrow/arrowhead_eig.h"
#include "arrow/hermitian_eig.h"
#include "tests/reliability/arrowhead_families.h"
#include "tests/reliability/arrowhead_figures.h"
#include "tests/reliability/arrowhead_reference.h"
#include "tests/reliability/eig_reference.h"
#include "tests/reliability/random_source.h"

namespace sorvenat::reliability {
namespace {

constexpr double kValueBound = 16.0;     // eps ||A||
constexpr double kVectorBound = 10.0;    // N eps ||A||, N eps
constexpr double kRelativeBound = 10.0;  // N eps of each quantity

ArrowheadFigures run(const ArrowheadCase& c, const ArrowheadReference& truth, EigAccuracy accuracy,
                     const std::string& where) {
  const std::size_t order = c.d.size() + 1;
  std::vector<double> lambda(order), q(order * order);
  EXPECT_EQ(arrowhead_eig(CallContext{}, c.d, c.z, c.alpha, lambda, q.data(),
                          static_cast<std::ptrdiff_t>(order), accuracy),
            EigStatus::kOk)
      << where;
  std::vector<double> values_only(order);
  EXPECT_EQ(arrowhead_eig(CallContext{}, c.d, c.z, c.alpha, values_only, nullptr, 0, accuracy),
            EigStatus::kOk);
  EXPECT_EQ(values_only, lambda) << where << ": the same eigenvalues without vectors";
  std::vector<std::complex<double>> qc(q.begin(), q.end());
  std::vector<std::complex<double>> zc(c.z.begin(), c.z.end());
  return arrowhead_figures(c.d, zc, c.alpha, truth, lambda, qc);
}

// The relative figures (in eps) in units of N eps, as their bound.
ArrowheadFigures in_order_units(ArrowheadFigures f, double order) {
  f.relative_value /= order;
  f.relative_entry /= order;
  return f;
}

// One family on both paths against its truth: the bounds checked case by
// case, the worst figures of each path printed.
void check_real_family(const ArrowheadFamily& family) {
  ArrowheadFigures worst[2];
  for (std::size_t k = 0; k < family.cases.size(); ++k) {
    const ArrowheadCase& c = family.cases[k];
    const ArrowheadReference truth(c.d, c.z, c.alpha, arrowhead_bits(c.d, c.alpha));
    const double order = static_cast<double>(c.d.size() + 1);
    for (int path = 0; path < 2; ++path) {
      const std::string where =
          family.name + " case " + std::to_string(k) + (path ? " accurate" : " normwise");
      const ArrowheadFigures f =
          run(c, truth, path ? EigAccuracy::kRelative : EigAccuracy::kNormwise, where);
      EXPECT_LE(f.value, kValueBound) << where;
      EXPECT_LE(f.residual, kVectorBound) << where;
      EXPECT_LE(f.orthogonality, kVectorBound) << where;
      if (path == 1 && family.relative) {
        EXPECT_LE(f.relative_value, kRelativeBound * order) << where;
        EXPECT_LE(f.relative_entry, kRelativeBound * order) << where;
      }
      worst[path] = worse(worst[path], in_order_units(f, order));
    }
  }
  for (int path = 0; path < 2; ++path) {
    const ArrowheadFigures& w = worst[path];
    std::printf("%-22s %-9s %8.2f %8.3f %8.3f %8.2g %8.2g\n", family.name.c_str(),
                path ? "accurate" : "normwise", w.value, w.residual, w.orthogonality,
                w.relative_value, w.relative_entry);
  }
}

void print_real_header() {
  std::printf("%-22s %-9s %8s %8s %8s %8s %8s\n", "family", "path", "value", "resid", "orth",
              "rel val", "rel ent");
}

TEST(Arrowhead, FamiliesAgainstTheTruth) {
  print_real_header();
  for (const ArrowheadFamily& family : arrowhead_families()) check_real_family(family);
}

// z with the same moduli as the real case and phases spread over the
// circle (zeros kept); |z| as hypot, as the solvers take it.
std::vector<std::complex<double>> with_phases(const std::vector<double>& z, Random& random,
                                              std::vector<double>& modulus) {
  std::vector<std::complex<double>> zc(z.size());
  modulus.resize(z.size());
  for (std::size_t j = 0; j < z.size(); ++j) {
    const double phase = random.uniform(-3.14159, 3.14159);
    zc[j] = {z[j] * std::cos(phase), z[j] * std::sin(phase)};
    modulus[j] = std::hypot(zc[j].real(), zc[j].imag());
  }
  return zc;
}

// The residual and |Q^H Q - I| of diag(d) + rho z z^H (in N eps ||A||, N
// eps; ||A|| = max|d| + |rho| ||z||^2), in long double.
std::pair<double, double> hermitian_rank_one_figures(const std::vector<double>& d,
                                                     const std::vector<std::complex<double>>& z,
                                                     double rho, const std::vector<double>& lambda,
                                                     const std::vector<std::complex<double>>& q) {
  using C = std::complex<long double>;
  const std::size_t n = d.size();
  long double norm = 0, z2 = 0;
  for (std::size_t j = 0; j < n; ++j) {
    norm = std::max(norm, std::fabs(static_cast<long double>(d[j])));
    z2 += std::norm(C(z[j].real(), z[j].imag()));
  }
  norm += std::fabs(static_cast<long double>(rho)) * z2;
  const long double eps = 0x1p-53L;
  double residual = 0, orthogonality = 0;
  for (std::size_t j = 0; j < n; ++j) {
    C inner = 0;  // z^H q
    for (std::size_t r = 0; r < n; ++r) {
      inner += std::conj(C(z[r].real(), z[r].imag())) * C(q[j * n + r].real(), q[j * n + r].imag());
    }
    long double r2 = 0;
    for (std::size_t r = 0; r < n; ++r) {
      const C x(q[j * n + r].real(), q[j * n + r].imag());
      const C row = C(d[r] - static_cast<long double>(lambda[j])) * x +
                    C(rho) * C(z[r].real(), z[r].imag()) * inner;
      r2 += std::norm(row);
    }
    residual = std::max(residual, static_cast<double>(std::sqrt(r2) / (n * eps * norm)));
    for (std::size_t k = j; k < n; ++k) {
      C dot = 0;
      for (std::size_t r = 0; r < n; ++r) {
        dot += std::conj(C(q[k * n + r].real(), q[k * n + r].imag())) *
               C(q[j * n + r].real(), q[j * n + r].imag());
      }
      if (k == j) dot -= 1;
      orthogonality = std::max(orthogonality, static_cast<double>(std::abs(dot) / (n * eps)));
    }
  }
  return {residual, orthogonality};
}

// The Hermitian problems on every family with phases on z: the eigenvalues
// the bits of the real problem with |z| (with and without vectors, both
// paths), the vectors within the bounds of the real ones (|q|^H q against
// the truth of |z|, and the complex residuals).
void check_hermitian_family(const ArrowheadFamily& family, Random& random) {
  {
    ArrowheadFigures worst[2];
    double rank_one[2][2] = {{0, 0}, {0, 0}};
    for (std::size_t k = 0; k < family.cases.size(); ++k) {
      const ArrowheadCase& c = family.cases[k];
      std::vector<double> modulus;
      const std::vector<std::complex<double>> zc = with_phases(c.z, random, modulus);
      const ArrowheadReference truth(c.d, modulus, c.alpha, arrowhead_bits(c.d, c.alpha));
      const std::size_t n = c.d.size();
      const std::size_t order = n + 1;
      for (int path = 0; path < 2; ++path) {
        const EigAccuracy accuracy = path ? EigAccuracy::kRelative : EigAccuracy::kNormwise;
        const std::string where =
            family.name + " case " + std::to_string(k) + (path ? " accurate" : " normwise");
        std::vector<double> lambda(order), real_lambda(order), plain(order);
        std::vector<std::complex<double>> q(order * order);
        ASSERT_EQ(hermitian_arrowhead_eig(CallContext{}, c.d, zc, c.alpha, lambda, q.data(),
                                          static_cast<std::ptrdiff_t>(order), accuracy),
                  EigStatus::kOk)
            << where;
        ASSERT_EQ(
            arrowhead_eig(CallContext{}, c.d, modulus, c.alpha, real_lambda, nullptr, 0, accuracy),
            EigStatus::kOk);
        ASSERT_EQ(
            hermitian_arrowhead_eig(CallContext{}, c.d, zc, c.alpha, plain, nullptr, 0, accuracy),
            EigStatus::kOk);
        EXPECT_EQ(lambda, real_lambda) << where << ": the bits of the real problem with |z|";
        EXPECT_EQ(plain, real_lambda) << where;
        const ArrowheadFigures f = arrowhead_figures(c.d, zc, c.alpha, truth, lambda, q);
        EXPECT_LE(f.value, kValueBound) << where;
        EXPECT_LE(f.residual, kVectorBound) << where;
        EXPECT_LE(f.orthogonality, kVectorBound) << where;
        if (path == 1 && family.relative) {
          EXPECT_LE(f.relative_entry, kRelativeBound * static_cast<double>(order)) << where;
        }
        worst[path] = worse(worst[path], in_order_units(f, static_cast<double>(order)));

        // diag(d) + rho z z^H on the same d and z, rho = +-1.
        const double rho = (k % 2) ? -1.0 : 1.0;
        std::vector<double> mu(n), real_mu(n);
        std::vector<std::complex<double>> u(n * n);
        ASSERT_EQ(hermitian_eig(CallContext{}, c.d, zc, rho, mu, u.data(),
                                static_cast<std::ptrdiff_t>(n), accuracy),
                  EigStatus::kOk);
        ASSERT_EQ(rank_one_eig(CallContext{}, c.d, modulus, rho, real_mu, nullptr, 0, accuracy),
                  EigStatus::kOk);
        EXPECT_EQ(mu, real_mu) << where << ": rank one, the bits of the real problem with |z|";
        const auto [residual, orthogonality] = hermitian_rank_one_figures(c.d, zc, rho, mu, u);
        EXPECT_LE(residual, kVectorBound) << where << ": rank one";
        EXPECT_LE(orthogonality, kVectorBound) << where << ": rank one";
        rank_one[path][0] = std::max(rank_one[path][0], residual);
        rank_one[path][1] = std::max(rank_one[path][1], orthogonality);
      }
    }
    for (int path = 0; path < 2; ++path) {
      const ArrowheadFigures& w = worst[path];
      std::printf("%-22s %-9s %8.2f %8.3f %8.3f %8.2g | %8.3f %8.3f\n", family.name.c_str(),
                  path ? "accurate" : "normwise", w.value, w.residual, w.orthogonality,
                  w.relative_entry, rank_one[path][0], rank_one[path][1]);
    }
  }
}

void print_hermitian_header() {
  std::printf("%-22s %-9s %8s %8s %8s %8s | %8s %8s\n", "family (Hermitian)", "path", "value",
              "resid", "orth", "rel ent", "r1 resid", "r1 orth");
}

TEST(Hermitian, FamiliesWithPhases) {
  print_hermitian_header();
  Random random(25);
  for (const ArrowheadFamily& family : arrowhead_families()) check_hermitian_family(family, random);
}

// Inputs no family was written for (arrowhead_survey), both problems, both
// paths, the same bounds.
TEST(Arrowhead, SurveyOfRandomSizesScalesAndClosePoles) {
  const ArrowheadFamily survey = arrowhead_survey(120, 2027);
  print_real_header();
  check_real_family(survey);
  print_hermitian_header();
  Random random(26);
  check_hermitian_family(survey, random);
}

}  // namespace
}  // namespace sorvenat::reliability
