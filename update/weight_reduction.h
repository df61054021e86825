// Deflation the update can do before the solver sees a term: weights that
// are rounding of z = U'v, and weights that share an eigenvalue of the
// current basis.
//
// - Rounding: an entry of z = U'v whose exact value is 0 (v orthogonal to
//   that column of U, as when v lies in the span of a few columns) comes out
//   of the dot product at about eps ||v|| (0.15 eps ||v|| typically, below
//   2 eps ||v|| in the tests at n = 200 to 2000). Weights at most
//   kRoundingWeight * eps ||v|| are set to 0: all of them together change the
//   term rho*z*z' by at most 2 |rho| ||z|| sqrt(n) 4 eps ||v|| = 8 sqrt(n) eps
//   |rho| ||v||^2, a fraction 8/sqrt(n) of the n eps ||B|| the residuals are
//   held to (where |rho| ||v||^2 is of the size of B).
// - Equal eigenvalues: on a group G of equal lambda_j the basis can be any
//   orthonormal basis of the same columns' span, since U_G diag(lambda) U_G'
//   = lambda U_G U_G' is unchanged. A Householder reflection H with
//   H z_G = alpha e_1 makes one weight of the group carry ||z_G|| and the
//   others exactly 0; the basis becomes U_G H (O(n |G|) flops, a rank-one
//   change of the group's columns), and the solver deflates the zero
//   weights with unit vectors. A low-rank start (most of lambda zero) so
//   leaves one weight for its zero eigenvalue, and the product with the
//   basis shrinks to the rest.
//
// Both are exact rewritings of the term (but for the rounding weights
// dropped) and leave the solver's own deflation as it is.
#pragma once

#include <vector>

#include "solver/types.h"

namespace sorvenat::update {

inline constexpr double kRoundingWeight = 4.0;

// H = I - beta w w' on the rows `members` (ascending; w has one entry per
// member).
struct GroupReflection {
  std::vector<index_t> members;
  std::vector<double> w;
  double beta = 0.0;
};

// Sets to 0 the weights z_j with |z_j| <= kRoundingWeight eps v_norm.
void drop_rounding_weights(index_t n, double* z, double v_norm);

// For each group of two or more equal lambda_j with at least two non-zero
// weights: the reflection, already applied to z (the group's first member
// keeps alpha = -sign(z_first) ||z_G||, the others become 0).
std::vector<GroupReflection> fold_equal_eigenvalues(index_t n, const double* lambda, double* z);

// basis(:, G) <- basis(:, G) H (basis n-by-n, leading dimension n), on
// `threads` threads over blocks of rows (each row's sums in the same order
// whatever the threads).
void reflect_columns(index_t n, const GroupReflection& h, double* basis, int threads = 1);

// rows G of each of the `count` columns of x (leading dimension n) <- H x(G).
void reflect_rows(index_t n, index_t count, const GroupReflection& h, double* x);

}  // namespace sorvenat::update
