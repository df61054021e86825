// Deflation the update does before the solver sees a term: weights of
// z = U'v that are rounding of an exact 0 are dropped, and the weights of a
// group of equal eigenvalues are reflected onto one. See docs/numerics.md,
// "Update deflation".
#pragma once

#include <vector>

#include "solver/types.h"

namespace sorvenat::update {

// In units of eps ||v||: z = U'v rounds an exact 0 to below 2 eps ||v||, and
// dropping weights this small moves the term by 8/sqrt(n) of the residual
// bound (docs/numerics.md, "Update deflation").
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
