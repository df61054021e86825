#include "weight_scaling.h"

#include <cmath>

namespace sorvenat::gateway {
namespace {

// Plain sum of squares in index order: the quantity the largest-root bound
// is stated in. Overflow gives infinity, which correctly counts as too long.
double sum_of_squares(index_t n, const double* z) {
  double sum = 0.0;
  for (index_t j = 0; j < n; ++j) sum += z[j] * z[j];
  return sum;
}

// ||z|| without overflow or underflow: the squares are taken of z_j / max|z|,
// which lie in [0, 1], and the scale is multiplied back after the root.
double scaled_norm(index_t n, const double* z) {
  double scale = 0.0;
  for (index_t j = 0; j < n; ++j) scale = std::fmax(scale, std::fabs(z[j]));
  double sum = 0.0;
  for (index_t j = 0; j < n; ++j) {
    const double ratio = z[j] / scale;
    sum += ratio * ratio;
  }
  return scale * std::sqrt(sum);
}

}  // namespace

WeightScaling weight_scaling(index_t n, const double* z, double rho) {
  WeightScaling scaling;
  if (n < 3 || sum_of_squares(n, z) <= 1.0) return scaling;
  scaling.applies = true;
  scaling.norm = scaled_norm(n, z);
  // rho * ||z|| first: with a small rho this stays finite where ||z||^2
  // alone would not.
  scaling.rho = (rho * scaling.norm) * scaling.norm;
  scaling.rho_overflows = !std::isfinite(scaling.rho);
  for (index_t j = 0; j < n && scaling.vanishing_weight == 0; ++j) {
    if (z[j] / scaling.norm == 0.0) scaling.vanishing_weight = j + 1;
  }
  return scaling;
}

}  // namespace sorvenat::gateway
