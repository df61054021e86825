// Eigenvectors of diag(d) + rho*z*z' to full relative accuracy, entry by
// entry.
//
// For a root lambda = o + tau (accurate_roots.h) the eigenvector is
// v_r = z_r / (d_r - lambda), for every row r, equal poles and zero weights
// included. Each distance (d_r - o) - tau is accurate to 3 eps relative (o
// is the nearest point of the root's bracket, so |d_r - o| <= 2 |d_r -
// lambda|), and tau's relative error moves it by no more than that of tau
// (|d_r - lambda| >= |tau|, to a factor 4/3). So every entry carries a few
// eps plus tau's error, and the normalisation adds about n/2 eps: the
// entries of the unit vector are accurate to O(n eps) relative to
// themselves, the small ones as well as the large ones.
//
// The entries are formed as z_r * (s * (mu / (d_r - lambda))), mu the
// root's distance to the nearer pole of its bracket, which no |d_r - lambda|
// falls below (to 4/3), and s a power of two (entry_scale): no quotient
// overflows however close the root lies to a pole, and no product
// underflows that the unit vector could hold.
//
// The eigenvalues that are poles (a run of g equal poles with weights w
// gives g - 1 of them, all g when w = 0) get an orthonormal basis of the
// complement of w in the run's rows: the columns but one of the Householder
// reflection that maps w onto the last row, accurate to a few eps normwise
// (the eigenvalue is multiple, so its vectors are determined only as a
// space).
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
