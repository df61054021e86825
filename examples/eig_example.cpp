// sorvenat from C++20: eigenpairs as a result struct, eigenvalues alone
// (normwise and to full relative accuracy), the decomposition updated by two
// terms, and the exception a bad input raises.
//
//   c++ -std=c++20 eig_example.cpp $(pkg-config --cflags --libs sorvenat)
#include <sorvenat/sorvenat.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

int main() {
  const std::vector<double> d = {3.0, 1.0, 1.0, 0.0};
  const std::vector<double> z = {0.5, 0.0, 0.5, 0.5};
  const double rho = -1.0;

  const sorvenat::Eigenpairs e = sorvenat::eig(d, z, rho);
  // Orthonormal columns: the largest |q_i' q_j - delta_ij|.
  double orthogonality = 0.0;
  for (std::ptrdiff_t i = 0; i < e.n; ++i) {
    for (std::ptrdiff_t j = 0; j < e.n; ++j) {
      double dot = 0.0;
      for (std::ptrdiff_t k = 0; k < e.n; ++k) dot += e.column(i)[k] * e.column(j)[k];
      orthogonality = std::max(orthogonality, std::fabs(dot - (i == j ? 1.0 : 0.0)));
    }
  }
  std::printf("sorvenat::eig lambda =");
  for (const double l : e.lambda) std::printf(" %.17g", l);
  std::printf("\nlargest |Q'Q - I| = %.3g (%s)\n", orthogonality,
              orthogonality < 1e-14 ? "ok" : "TOO LARGE");

  // Every eigenvalue to full relative accuracy, as sorvenat_eig(d, z, rho,
  // 'accurate') gives them: the tiny one of this A keeps all its digits.
  const std::vector<double> graded = {-1.0, 1e-12, 1.0};
  const std::vector<double> graded_weights = {1e-3, 1e-7, 1e-3};
  const std::vector<double> accurate =
      sorvenat::eig_values(graded, graded_weights, 1.0, sorvenat::Accuracy::kRelative);
  std::printf("sorvenat::eig_values (relative) =");
  for (const double l : accurate) std::printf(" %.17g", l);
  std::printf("\n");

  // e updated by the terms 0.5 v1 v1' - 0.25 v2 v2' (V column-major, 4-by-2).
  const std::vector<double> v = {0.5, -0.5, 0.5, 0.5, 1.0, 0.0, 0.0, 1.0};
  const std::vector<double> sigma = {0.5, -0.25};
  const sorvenat::Eigenpairs u = sorvenat::update(e.lambda, e.q, v, sigma);
  std::printf("sorvenat::update lambda =");
  for (const double l : u.lambda) std::printf(" %.17g", l);
  std::printf("\n");

  // The bits of the MATLAB function sorvenat(d, z, rho): d ascending, rho > 0.
  const std::vector<double> ascending = {0.0, 1.0, 2.0, 3.0};
  const std::vector<double> weights = {0.5, 0.5, 0.5, 0.5};
  const std::vector<double> values = sorvenat::exact_values(ascending, weights, 1.0);
  std::printf("sorvenat::exact_values =");
  for (const double l : values) std::printf(" %.17g", l);
  std::printf("\n");

  try {
    const std::vector<double> bad = {1.0, std::numeric_limits<double>::quiet_NaN()};
    const std::vector<double> two_weights = {0.5, 0.5};
    sorvenat::eig_values(bad, two_weights, 1.0);
    std::printf("no error for a NaN\n");
    return 1;
  } catch (const sorvenat::Error& error) {
    std::printf("%s (identifier %s)\n", error.what(), error.identifier());
  }
  return orthogonality < 1e-14 ? 0 : 1;
}
