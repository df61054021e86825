// Weights too small to move their pole's eigenvalue: deflation.
//
// Row and column j of A = diag(d) + rho*z*z' differ from d_j*e_j by the
// coupling rho*z_j*z, of norm c_j = rho*||z||*|z_j|. Dropping z_j changes A
// by at most 2*c_j in norm, so when c_j is negligible against ||A|| the pole
// d_j is an eigenvalue with eigenvector e_j to that accuracy, and the other
// eigenpairs are those of the problem without row j (with a 0 in row j).
//
// Two tolerances, relative to the size of A:
// - kUnderflowCoupling, 2^-512: below it the weight's square, once A is of
//   order 1, lies below the smallest normal double, where the solver's sums
//   lose its digits or lose it altogether. Its eigenvalue is the pole to far
//   below the rounding of the others, so nothing is lost by deflating it, and
//   no weight of ordinary scale meets it. Pole gaps below it are folded
//   (close_poles.h) for the same reason.
// - retry_coupling(n), eps/(2*sqrt(n)): the classical deflation level, used
//   only for a second attempt after the plain one failed. The perturbation
//   of all deflated weights together is at most 2*rho*||z_D||*||z|| <= eps*||A||:
//   every eigenvalue stays within eps*||A||, every residual within eps*||A||.
#pragma once

#include <vector>

#include "solver/constants.h"
#include "solver/types.h"

namespace sorvenat::guard {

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
