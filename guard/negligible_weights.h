// Deflation of weights too small to move their pole's eigenvalue: d_j with
// the eigenvector e_j when the coupling rho*||z||*|z_j| is negligible against
// ||A||, at 2^-512 of the size on the first attempt and eps/(2 sqrt(n)) on
// the second. See docs/numerics.md, "Negligible weights".
#pragma once

#include <vector>

#include "solver/constants.h"
#include "solver/types.h"

namespace sorvenat::guard {

// The first attempt's level: below it a weight's square, once A is of order
// 1, lies below the smallest normal double; no weight of ordinary scale
// meets it.
inline constexpr double kUnderflowCoupling = 0x1p-512;

// eps/2, the numerator of the retry level eps/(2 sqrt(n)).
inline constexpr double kRetryCouplingScale = 0.5 * kEpsilon;
static_assert(kRetryCouplingScale == 0x1p-54);

inline double retry_coupling(index_t n) {
  // sqrt(n) bounds ||z_D|| / max_{j in D} |z_j|; it is rounded up to a
  // power of two, so that the division is exact and the level no larger
  // than eps/(2 sqrt(n)).
  double root = 1.0;
  while (root * root < static_cast<double>(n)) root += root;
  return kRetryCouplingScale / root;
}

// The indices j (0-based, ascending) whose coupling rho*||z||*|z_j| is at
// least tolerance * size; `rank_one` = rho*||z||^2 (finite), z_norm = ||z||.
std::vector<index_t> kept_weights(index_t n, const double* z, double z_norm, double rank_one,
                                  double size, double tolerance);

}  // namespace sorvenat::guard
