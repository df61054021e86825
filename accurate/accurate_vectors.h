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
// The entries are formed as z_r * (mu / (d_r - lambda)), mu the root's
// distance to the nearer pole of its bracket, which no |d_r - lambda| falls
// below (to 4/3): no quotient overflows however close the root lies to a
// pole.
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

// The unit eigenvector of `root` over rows d(0..n), z(0..n) into column
// (n doubles).
void accurate_root_vector(index_t n, const double* d, const double* z, const AccurateRoot& root,
                          double* column);

// The arrowhead's: rows d(0..n), z(0..n) and the last entry -1, over the
// n + 1 rows of column.
void accurate_arrowhead_vector(index_t n, const double* d, const double* z,
                               const AccurateRoot& root, double* column);

// Column c (0-based, c < g - 1 when w != 0, c < g when w = 0) of the
// orthonormal basis of w's complement over the g rows of a run, written to
// column[0..g) (the run's rows only).
void run_basis_vector(index_t g, const double* w, index_t c, double* column);

}  // namespace sorvenat::accurate
