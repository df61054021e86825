// Eigenvectors without a workspace of distances.
//
// The three-argument computation keeps every root's distances d_i - lambda_j
// (n^2 doubles) for its product formula, beside Q. Where the bits of that
// computation are not asked for, the same formula can form each distance
// when it is needed, from where the root was found: d_i - lambda_j =
// (d_i - d_k) - tau_j, with k the root's origin pole. That difference is as
// accurate as the carried one (d_i - d_k is exact for neighbouring poles,
// and tau_j carries all that lambda_j rounds away), and the memory is Q
// alone, plus O(n).
//
// Cost: the roots as in the sweep; the vectors 2n^2 divisions and 3n^2
// subtractions, in row blocks over the plan's threads (each block keeps its
// own running products, ascending in j as in the carried formula).
#pragma once

#include <cstddef>

#include "driver/execution_plan.h"
#include "solver/types.h"

namespace sorvenat {

// The eigenvalues of diag(d) + rho z z' (n >= 3, the preconditions of
// eigen_update) into lambda, with where each root was found; work: n doubles.
void roots_with_origins(const ExecutionPlan& plan, index_t n, const double* d, const double* z,
                        double rho, double* lambda, double* work, RootOrigin* origins);

// The eigenvectors, not normalised, of those roots into q (n columns of ldq
// >= n): q_ij = z-hat_i / (d_i - lambda_j), z-hat from the product formula
// with the signs of z. May throw std::bad_alloc (O(n) per thread).
void assemble_from_origins(int threads, index_t n, const double* d, const double* z,
                           const RootOrigin* origins, double* q, std::ptrdiff_t ldq);

}  // namespace sorvenat
