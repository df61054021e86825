/*
 * Checks the arguments, then sends the arrowhead down one of three paths: a plain sort when z is
 * zero, the relative solver on request, or the normwise solver, which also takes over when the
 * relative one declines.
 */
#include "arrow/arrowhead_eig.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "arrow/accurate_arrowhead.h"
#include "arrow/shifted_inverse.h"

namespace sorvenat {
namespace {

bool all_finite(std::span<const double> x) {
  return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

// z = 0: A is diagonal, its eigenvalues d and alpha themselves, sorted
// (stably), with unit vectors.
void diagonal_eig(std::span<const double> d, double alpha, std::span<double> lambda, double* q,
                  std::ptrdiff_t ldq) {
  const std::size_t order = d.size() + 1;
  std::vector<double> values(d.begin(), d.end());
  values.push_back(alpha);
  std::vector<std::size_t> rows(order);
  std::iota(rows.begin(), rows.end(), 0);
  // For d = {3, 1} and alpha = 1, rows becomes {1, 2, 0}: stability puts d's 1 before alpha's, and
  // column 0 has its unit entry in row 1.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  for (std::size_t j = 0; j < order; ++j) {
    lambda[j] = values[rows[j]];
    if (q == nullptr) continue;
    double* column = q + static_cast<std::ptrdiff_t>(j) * ldq;
    std::fill(column, column + order, 0.0);
    column[rows[j]] = 1.0;
  }
}

}  // namespace

EigStatus arrowhead_eig(const CallContext& context, std::span<const double> d,
                        std::span<const double> z, double alpha, std::span<double> lambda,
                        double* q, std::ptrdiff_t ldq, EigAccuracy accuracy) {
  const std::size_t n = d.size();
  if (z.size() != n || lambda.size() < n + 1) return EigStatus::kSizeMismatch;
  if (q != nullptr && ldq < static_cast<std::ptrdiff_t>(n + 1)) return EigStatus::kSizeMismatch;
  // Must precede the sort, since a NaN would break the ordering stable_sort relies on.
  if (!all_finite(d) || !all_finite(z) || !std::isfinite(alpha)) return EigStatus::kNotFinite;
  // Also true for n = 0, where the single eigenvalue is alpha; the relative solver requires a
  // non-zero z.
  if (std::all_of(z.begin(), z.end(), [](double v) { return v == 0.0; })) {
    diagonal_eig(d, alpha, lambda, q, ldq);
    return EigStatus::kOk;
  }
  // On false the outputs are unspecified, so the normwise call below starts again from d, z and
  // alpha.
  if (accuracy == EigAccuracy::kRelative &&
      arrow::accurate_arrowhead(context, d, z, alpha, lambda, q, ldq)) {
    return EigStatus::kOk;
  }
  return arrow::normwise_arrowhead(context, d, z, alpha, lambda, q, ldq);
}

}  // namespace sorvenat
