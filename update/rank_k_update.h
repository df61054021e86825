// The eigendecomposition of A = U0*diag(lambda0)*U0' + sum_c rho_c v_c v_c',
// the k terms applied in order, each a rank-one problem in the current
// basis. Precondition (not checked: it costs a dense product): U0 has
// orthonormal columns. lambda0 in any order, results ascending; k = 0 gives
// lambda0 sorted stably with U0's columns in that order. See
// docs/numerics.md, "The terms in order".
#pragma once

#include "eig/rank_one_eig.h"
#include "solver/types.h"

namespace sorvenat::update {

struct UpdateArrays {
  index_t n = 0;
  index_t k = 0;
  const double* lambda0 = nullptr;  // n, only read
  const double* u0 = nullptr;       // n-by-n, leading dimension n, only read
  const double* v = nullptr;        // n-by-k, leading dimension n, only read
  const double* rho = nullptr;      // k (null when k = 0)
  double* lambda = nullptr;         // n: the eigenvalues, ascending
  double* u = nullptr;              // n-by-n (leading dimension n), or null: no vectors
};

// The first term (0-based) that failed and how; term = k for none. With
// eigenvectors, the columns of the terms' Q that went through the dense
// product (the rest were deflated), summed over the terms.
struct UpdateOutcome {
  EigStatus status = EigStatus::kOk;
  index_t term = 0;
  long long dense_columns = 0;
};

// Every output array must be apart from every input. Reentrant. May throw
// std::bad_alloc.
UpdateOutcome rank_k_update(const CallContext& context, const UpdateArrays& arrays);

}  // namespace sorvenat::update
