/*
 * Reduces a computed decomposition to five numbers, each the worst error found and already divided
 * by its own unit, so that it can be held against a plain constant. Eigenvalues are matched by
 * index with the ascending truth; then, if vectors were given, each column is tested for residual,
 * orthogonality and the moduli of its entries. Infinity marks lambda out of order or a nonzero
 * result where the truth is exactly 0.
 */
#include "tests/reliability/arrowhead_figures.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvenat::reliability {
namespace {

constexpr long double kEps = 0x1p-53L;
using Complex = std::complex<long double>;

Complex at(std::span<const std::complex<double>> q, std::size_t order, std::size_t r,
           std::size_t j) {
  const std::complex<double> x = q[j * order + r];
  return {x.real(), x.imag()};
}

}  // namespace

ArrowheadFigures arrowhead_figures(std::span<const double> d,
                                   std::span<const std::complex<double>> z, double alpha,
                                   const ArrowheadReference& truth, std::span<const double> lambda,
                                   std::span<const std::complex<double>> q) {
  const std::size_t n = d.size();
  const std::size_t order = n + 1;
  const long double norm = truth.spectral_norm();
  // The smallest subnormal keeps the unit above zero for a zero matrix, where exact results then
  // score 0 instead of 0/0.
  const long double unit = kEps * norm + 0x1p-1074L;
  ArrowheadFigures f;
  for (std::size_t i = 0; i < order; ++i) {
    const long double error = truth.error_of(static_cast<int>(i), lambda[i]);
    f.value = std::max(f.value, static_cast<double>(error / unit));
    const long double size = std::fabs(truth.value(static_cast<int>(i)));
    // Skipping exact values avoids 0/0 when the true value is 0.
    if (error > 0) {
      f.relative_value =
          std::max(f.relative_value, size == 0 ? std::numeric_limits<double>::infinity()
                                               : static_cast<double>(error / (kEps * size)));
    }
    if (i > 0 && lambda[i - 1] > lambda[i]) f.value = std::numeric_limits<double>::infinity();
  }
  if (q.empty()) return f;
  for (std::size_t j = 0; j < order; ++j) {
    // Residual of column j.
    long double r2 = 0;
    Complex last = Complex(alpha) * at(q, order, n, j);
    for (std::size_t r = 0; r < n; ++r) {
      const Complex zr(z[r].real(), z[r].imag());
      const Complex x = at(q, order, r, j);
      const Complex row = Complex(d[r]) * x + zr * at(q, order, n, j) - Complex(lambda[j]) * x;
      r2 += std::norm(row);
      last += std::conj(zr) * x;
    }
    last -= Complex(lambda[j]) * at(q, order, n, j);
    r2 += std::norm(last);
    f.residual = std::max(f.residual, static_cast<double>(std::sqrt(r2) / (order * unit)));
    // Q^H Q is Hermitian, so the pairs with k >= j cover it.
    for (std::size_t k = j; k < order; ++k) {
      Complex inner = 0;
      for (std::size_t r = 0; r < order; ++r)
        inner += std::conj(at(q, order, r, k)) * at(q, order, r, j);
      if (k == j) inner -= 1;
      f.orthogonality =
          std::max(f.orthogonality, static_cast<double>(std::abs(inner) / (order * kEps)));
    }
    // Empty for an eigenvalue not marked simple, which skips the loop. Moduli are compared because
    // a column's phase is free. The truth is itself rounded to double, which alone can account for
    // about one unit.
    const std::vector<double> v = truth.eigenvector(static_cast<int>(j));
    for (std::size_t r = 0; r < v.size(); ++r) {
      const long double got = std::abs(at(q, order, r, j));
      const long double want = std::fabs(v[r]);
      if (want == 0) {
        if (got != 0) f.relative_entry = std::numeric_limits<double>::infinity();
        continue;
      }
      f.relative_entry =
          std::max(f.relative_entry, static_cast<double>(std::fabs(got - want) / (want * kEps)));
    }
  }
  return f;
}

// Works field by field, so the result may mix figures of different cases. The initialiser is
// positional and has to follow the order of the struct's fields.
ArrowheadFigures worse(const ArrowheadFigures& a, const ArrowheadFigures& b) {
  return {std::max(a.value, b.value), std::max(a.residual, b.residual),
          std::max(a.orthogonality, b.orthogonality), std::max(a.relative_value, b.relative_value),
          std::max(a.relative_entry, b.relative_entry)};
}

}  // namespace sorvenat::reliability
