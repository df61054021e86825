#include "decomposition_checks.h"

#include <algorithm>
#include <cmath>

namespace sorvenat::reliability {
namespace {

constexpr double kEps = 0x1p-53;

bool all_finite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

bool interlaces(const std::vector<double>& d, const std::vector<double>& lambda) {
  const std::size_t n = d.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(d[i] <= lambda[i])) return false;
    if (i + 1 < n && !(lambda[i] <= d[i + 1])) return false;
  }
  return true;
}

// Q with every column scaled to unit length, in long double.
std::vector<long double> unit_columns(const std::vector<double>& q, std::size_t n) {
  std::vector<long double> qn(q.begin(), q.end());
  for (std::size_t j = 0; j < n; ++j) {
    long double* column = &qn[j * n];
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += column[i] * column[i];
    const long double scale = 1.0L / std::sqrt(sum);
    for (std::size_t i = 0; i < n; ++i) column[i] *= scale;
  }
  return qn;
}

long double dot(const long double* x, const long double* y, std::size_t n) {
  // Four partial sums keep the long double pipeline busy.
  long double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += x[i] * y[i];
    s1 += x[i + 1] * y[i + 1];
    s2 += x[i + 2] * y[i + 2];
    s3 += x[i + 3] * y[i + 3];
  }
  for (; i < n; ++i) s0 += x[i] * y[i];
  return (s0 + s1) + (s2 + s3);
}

// ||Qn'Qn - I||_1: the largest column sum of |qn_i . qn_j - delta_ij|.
double orthogonality_loss(const std::vector<long double>& qn, std::size_t n) {
  std::vector<long double> column_sum(n, 0.0L);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i <= j; ++i) {
      long double e = dot(&qn[i * n], &qn[j * n], n) - (i == j ? 1.0L : 0.0L);
      e = std::abs(e);
      column_sum[j] += e;
      if (i != j) column_sum[i] += e;
    }
  }
  return static_cast<double>(*std::max_element(column_sum.begin(), column_sum.end()));
}

// max_j ||A qn_j - lambda_j qn_j||_2, with A qn = d .* qn + rho * z (z' qn)
// formed in long double; (d_i - lambda_j) is taken first, so that the
// diagonal part does not cancel against the rank-one part needlessly.
double largest_residual(const SecularProblem& problem, const std::vector<double>& lambda,
                        const std::vector<long double>& qn, std::size_t n) {
  long double worst = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const long double* column = &qn[j * n];
    long double projection = 0;
    for (std::size_t i = 0; i < n; ++i) projection += problem.z[i] * column[i];
    const long double weight = static_cast<long double>(problem.rho) * projection;
    long double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const long double shift =
          static_cast<long double>(problem.d[i]) - static_cast<long double>(lambda[j]);
      const long double r = shift * column[i] + weight * problem.z[i];
      sum += r * r;
    }
    worst = std::max(worst, std::sqrt(sum));
  }
  return static_cast<double>(worst);
}

}  // namespace

Figures measure(const SecularProblem& problem, const SecularReference& reference,
                const Decomposition& result) {
  Figures figures;
  const std::size_t n = problem.d.size();
  figures.finite = result.lambda.size() == n && all_finite(result.lambda) && all_finite(result.q);
  if (result.lambda.size() != n) return figures;
  figures.interlacing = interlaces(problem.d, result.lambda);

  const double scale =
      std::max(std::abs(problem.d.front()), std::abs(problem.d.back())) + problem.rho;
  for (std::size_t i = 0; i < n; ++i) {
    const double error = reference.error_of(static_cast<int>(i), result.lambda[i]) / (kEps * scale);
    if (!(error <= figures.eigenvalue_error)) {
      figures.eigenvalue_error = error;
      figures.worst_root = static_cast<int>(i);
    }
  }

  if (result.q.size() == n * n && figures.finite) {
    const std::vector<long double> qn = unit_columns(result.q, n);
    const double unit = static_cast<double>(n) * kEps;
    figures.orthogonality = orthogonality_loss(qn, n) / unit;
    const double norm_a = std::max(std::abs(reference.root(0)), std::abs(reference.root(n - 1)));
    figures.residual = largest_residual(problem, result.lambda, qn, n) / norm_a / unit;
  }
  return figures;
}

Figures worst_of(const Figures& a, const Figures& b) {
  Figures w;
  w.finite = a.finite && b.finite;
  w.interlacing = a.interlacing && b.interlacing;
  w.eigenvalue_error = std::max(a.eigenvalue_error, b.eigenvalue_error);
  w.worst_root = a.eigenvalue_error >= b.eigenvalue_error ? a.worst_root : b.worst_root;
  w.orthogonality = std::max(a.orthogonality, b.orthogonality);
  w.residual = std::max(a.residual, b.residual);
  return w;
}

}  // namespace sorvenat::reliability
