/*
 * Linear scans that stop at the first offending element and return its index; the rank-one test is
 * left to guard.
 */
#include "contract/data_checks.h"

#include <cmath>

#include "guard/rank_one_scaling.h"

namespace sorvenat::contract {

index_t first_non_finite(const double* x, index_t count) {
  for (index_t j = 0; j < count; ++j) {
    if (!std::isfinite(x[j])) return j;
  }
  return -1;
}

index_t first_not_ascending(index_t n, const double* d) {
  for (index_t j = 1; j < n; ++j) {
    // Negated, so a NaN on either side also counts as a break; d = {1, 3, 3} gives 2.
    if (!(d[j - 1] < d[j])) return j;
  }
  return -1;
}

index_t first_zero_weight(index_t n, const double* z) {
  for (index_t j = 0; n >= 2 && j < n; ++j) {
    if (z[j] == 0.0) return j;
  }
  return -1;
}

bool rank_one_representable(index_t n, const double* z, double rho) {
  return guard::rank_one_representable(n, z, rho);
}

}  // namespace sorvenat::contract
