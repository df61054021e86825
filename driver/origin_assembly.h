// Eigenvectors without a workspace of distances: each d_i - lambda_j formed
// when needed as (d_i - d_k) - tau_j from the root's origin pole k, as
// accurate as the carried one, in memory Q plus O(n). See docs/numerics.md,
// "Eigenvectors from the roots' origins".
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
