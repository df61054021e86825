// The eigendecomposition of A = U0*diag(lambda0)*U0' + sum_c rho_c v_c v_c',
// the k terms applied in order.
//
// Term c in the current basis U (U0 before the first term) is the rank-one
// problem diag(lambda) + rho_c z z' with z = U'v_c: its eigenvalues are the
// new lambda, its eigenvectors Q give the new basis U*Q. So each term is
//   z = U'v_c                    n^2 multiply-adds (projected_weights.h)
//   eig(diag(lambda) + rho_c zz') rank_one_eig: sort, deflation, secular roots
//   U <- U*Q                     the dense product on the undeflated block
//                                only (eigenvector_product.h)
// Without eigenvectors no basis is carried: Z = U0'V is formed once, and
// after term c the weights of the later terms are Q_c' Z(:, c+1..k). For
// k = 1 nothing n-by-n is made or multiplied; for k > 1 each term but the
// last makes its n-by-n Q (not U) and applies it to the remaining weights.
//
// Precondition (not checked: it costs a dense product): U0 has orthonormal
// columns. Then z = U'v has the norm of v, and each term's accuracy is
// rank_one_eig's, plus the rounding of the product with U (about n eps per
// entry of U'U - I).
//
// lambda0 in any order (column j of U0 belongs to lambda0(j)); results in
// ascending order. k = 0 gives lambda0 sorted (stably) and U0's columns in
// that order.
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
