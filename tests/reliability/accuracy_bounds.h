// The accuracy every answer is held to, in the units of Figures.
#pragma once

#include <algorithm>
#include <cstddef>

namespace sorvenat::reliability {

// Eigenvalues: 32 eps (max|d| + rho*||z||^2).
constexpr double kEigenvalueBound = 32.0;
// Unit columns: orthogonality and residuals, 10 n eps.
constexpr double kVectorBound = 10.0;

// The largest-root iteration stops once |f| <= eps * err_bound, and its
// err_bound holds the sum of the n - 1 partial sums of psi: a bound on the
// rounding error of the sum that grows like n |psi|. The iteration may thus
// stop with |f| up to about n eps |psi|, an error up to about
// (n + 10) eps max|delta_j| <= 2 (n + 10) eps (max|d| + rho*||z||^2). It does so
// routinely from n of a few hundred on (it is one quadratic step short), so
// that root is held to the bound its stopping rule guarantees.
inline double largest_root_bound(std::size_t n) {
  return std::max(kEigenvalueBound, 2.0 * (static_cast<double>(n) + 10.0));
}

}  // namespace sorvenat::reliability
