// The arrowhead [diag(d) z; z' alpha] (arrowhead_eig) against its MPFR
// truth, family by family: on both paths every eigenvalue within 16 eps
// ||A||, max|Q'Q - I| <= 10 N eps and every residual within 10 N eps ||A||
// (N = n + 1 the order, ||A|| the spectral norm from the truth); with
// 'accurate', on the relative families, every eigenvalue and every entry of
// a simple eigenvalue's unit vector within 10 N eps of itself. Each family
// prints its worst figures (in those units) for both paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "arrow/arrowhead_eig.h"
#include "tests/reliability/arrowhead_families.h"
#include "tests/reliability/arrowhead_figures.h"
#include "tests/reliability/arrowhead_reference.h"

namespace sorvenat::reliability {
namespace {

constexpr double kValueBound = 16.0;     // eps ||A||
constexpr double kVectorBound = 10.0;    // N eps ||A||, N eps
constexpr double kRelativeBound = 10.0;  // N eps of each quantity

ArrowheadFigures run(const ArrowheadCase& c, const ArrowheadReference& truth, EigAccuracy accuracy,
                     const std::string& where) {
  const std::size_t order = c.d.size() + 1;
  std::vector<double> lambda(order), q(order * order);
  EXPECT_EQ(arrowhead_eig(c.d, c.z, c.alpha, lambda, q.data(), static_cast<std::ptrdiff_t>(order),
                          accuracy),
            EigStatus::kOk)
      << where;
  std::vector<double> values_only(order);
  EXPECT_EQ(arrowhead_eig(c.d, c.z, c.alpha, values_only, nullptr, 0, accuracy), EigStatus::kOk);
  EXPECT_EQ(values_only, lambda) << where << ": the same eigenvalues without vectors";
  std::vector<std::complex<double>> qc(q.begin(), q.end());
  std::vector<std::complex<double>> zc(c.z.begin(), c.z.end());
  return arrowhead_figures(c.d, zc, c.alpha, truth, lambda, qc);
}

TEST(Arrowhead, FamiliesAgainstTheTruth) {
  std::printf("%-22s %-9s %8s %8s %8s %8s %8s\n", "family", "path", "value", "resid", "orth",
              "rel val", "rel ent");
  for (const ArrowheadFamily& family : arrowhead_families()) {
    ArrowheadFigures worst[2];
    for (std::size_t k = 0; k < family.cases.size(); ++k) {
      const ArrowheadCase& c = family.cases[k];
      const ArrowheadReference truth(c.d, c.z, c.alpha, arrowhead_bits(c.d, c.alpha));
      for (int path = 0; path < 2; ++path) {
        const std::string where =
            family.name + " case " + std::to_string(k) + (path ? " accurate" : " normwise");
        const ArrowheadFigures f =
            run(c, truth, path ? EigAccuracy::kRelative : EigAccuracy::kNormwise, where);
        EXPECT_LE(f.value, kValueBound) << where;
        EXPECT_LE(f.residual, kVectorBound) << where;
        EXPECT_LE(f.orthogonality, kVectorBound) << where;
        if (path == 1 && family.relative) {
          EXPECT_LE(f.relative_value, kRelativeBound) << where;
          EXPECT_LE(f.relative_entry, kRelativeBound) << where;
        }
        worst[path] = worse(worst[path], f);
      }
    }
    for (int path = 0; path < 2; ++path) {
      const ArrowheadFigures& w = worst[path];
      std::printf("%-22s %-9s %8.2f %8.3f %8.3f %8.2g %8.2g\n", family.name.c_str(),
                  path ? "accurate" : "normwise", w.value, w.residual, w.orthogonality,
                  w.relative_value, w.relative_entry);
    }
  }
}

}  // namespace
}  // namespace sorvenat::reliability
