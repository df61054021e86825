#include "guard/negligible_weights.h"

#include <cmath>

namespace sorvenat::guard {

std::vector<index_t> kept_weights(index_t n, const double* z, double z_norm, double rank_one,
                                  double size, double tolerance) {
  std::vector<index_t> kept;
  kept.reserve(static_cast<std::size_t>(n));
  // rho*||z||*|z_j| as (rho*||z||^2) * (|z_j|/||z||): both factors are in
  // range whenever A is, the second at most 1.
  const double threshold = tolerance * size;
  // A coupling that underflows to 0 is negligible too, where the threshold
  // (size in the subnormals) underflows as well: the rank-one term of A in
  // doubles has no weight there (d = k*1e-310, z = 1e-310 is diag(d)).
  for (index_t j = 0; j < n; ++j) {
    const double coupling = rank_one * (std::fabs(z[j]) / z_norm);
    if (!(coupling < threshold || coupling == 0.0)) kept.push_back(j);
  }
  return kept;
}

}  // namespace sorvenat::guard
