#include "decomposition_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sorvenat::run {
namespace {

double entry_of_a(const std::vector<double>& d, const std::vector<double>& z, double rho,
                  std::size_t r, std::size_t c) {
  const double update = rho * z[r] * z[c];
  return r == c ? d[r] + update : update;
}

// Column c of q scaled to unit length (the module's columns for n >= 3 are
// eigenvectors of arbitrary length).
std::vector<double> unit_column(const std::vector<double>& q, std::size_t n, std::size_t c) {
  std::vector<double> column(q.begin() + static_cast<std::ptrdiff_t>(c * n),
                             q.begin() + static_cast<std::ptrdiff_t>((c + 1) * n));
  double sum = 0.0;
  for (const double x : column) sum += x * x;
  const double length = std::sqrt(sum);
  if (length > 0.0) {
    for (double& x : column) x /= length;
  }
  return column;
}

}  // namespace

DecompositionCheck check_decomposition(const std::vector<double>& d, const std::vector<double>& z,
                                       double rho, const std::vector<double>& lambda,
                                       const std::vector<double>& q) {
  const std::size_t n = d.size();
  DecompositionCheck check;
  std::vector<std::vector<double>> columns;
  for (std::size_t c = 0; c < n; ++c) columns.push_back(unit_column(q, n, c));

  double a_sum = 0.0;
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c)
      a_sum += entry_of_a(d, z, rho, r, c) * entry_of_a(d, z, rho, r, c);
  }
  check.matrix_norm = std::sqrt(a_sum);

  for (std::size_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (std::size_t r = 0; r < n; ++r) {
      double a_q = 0.0;
      for (std::size_t c = 0; c < n; ++c) a_q += entry_of_a(d, z, rho, r, c) * columns[i][c];
      const double difference = a_q - lambda[i] * columns[i][r];
      sum += difference * difference;
    }
    check.residual = std::max(check.residual, std::sqrt(sum));
  }

  double off_sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      double dot = 0.0;
      for (std::size_t r = 0; r < n; ++r) dot += columns[i][r] * columns[j][r];
      const double difference = dot - (i == j ? 1.0 : 0.0);
      off_sum += difference * difference;
    }
  }
  check.orthogonality = std::sqrt(off_sum);
  return check;
}

}  // namespace sorvenat::run
