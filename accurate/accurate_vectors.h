// Eigenvectors of diag(d) + rho*z*z' to full relative accuracy, entry by
// entry: v_r = z_r / (d_r - lambda) with each distance taken from the root's
// origin, scaled so that nothing overflows beside a pole. Eigenvalues that
// are poles get a Householder basis, accurate normwise. See
// docs/accurate.md, "Vectors".
#pragma once

#include "accurate/accurate_roots.h"
#include "solver/types.h"

namespace sorvenat::accurate {

// The factor of the entries before their normalisation, from z(0..n): the
// power of two that brings the largest weight near 2^1019. Every quotient
// mu / (d_r - lambda) lies in [2^-972, 4/3] (mu >= 2^-969 of ||A||, every
// distance below 4 ||A||), so z_r times it scaled so is below 2^1021 and
// underflows only where the unit entry would be a subnormal: an entry of
// 1e-224 beside a root 1e-284 from its pole keeps its digits.
double entry_scale(index_t n, const double* z);

// The unit eigenvector of `root` over rows d(0..n), z(0..n) into column
// (n doubles); scale from entry_scale(n, z).
void accurate_root_vector(index_t n, const double* d, const double* z, const AccurateRoot& root,
                          double scale, double* column);

// Column c (0-based, c < g - 1 when w != 0, c < g when w = 0) of the
// orthonormal basis of w's complement over the g rows of a run, written to
// column[0..g) (the run's rows only).
void run_basis_vector(index_t g, const double* w, index_t c, double* column);

}  // namespace sorvenat::accurate
