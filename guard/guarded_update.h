// The eigenvalues (and eigenvectors) of diag(d) + rho*z*z' for valid data of
// any scale (d strictly ascending, z finite without zeros, rho > 0): the
// data as given when of ordinary scale (eigen_update's bits), otherwise
// rewritten to the same matrix in range; unsound results get a second
// attempt with every rewriting, then are reported, never returned. See
// docs/numerics.md, "Data of any scale".
#pragma once

#include "driver/call_context.h"
#include "solver/types.h"

namespace sorvenat::guard {

struct GuardedArrays {
  index_t n = 0;
  bool want_vectors = false;
  const double* d = nullptr;  // the caller's data, only read
  const double* z = nullptr;
  double rho = 0.0;
  double* d_work = nullptr;  // n doubles each, overwritten
  double* z_work = nullptr;
  double* lambda = nullptr;  // n
  double* q = nullptr;       // n*n with vectors (leading dimension n)
  double* work = nullptr;    // n*n with vectors, n without (max(n, 4) when lean)
  // Eigenvectors formed from where each root was found, without the n-by-n
  // workspace of distances (origin_assembly.h): the same accuracy, other
  // bits, and unit columns (normalised where the residual check forms their
  // norms); the largest root carried on to the last bits (with or without
  // vectors). Only for callers that do not ask for the bits of eigen_update.
  bool lean_vectors = false;
};

// What was wrong with results that were not returned.
struct UnsoundResult {
  bool found = false;
  bool vectors = false;  // the eigenvectors' residuals (not an eigenvalue)
  index_t index = 0;     // 1-based index of the offending eigenvalue
  double value = 0.0;    // its value
};

// Results: lambda ascending, d_i <= lambda_i <= d_{i+1}; with vectors, column
// j of Q an eigenvector of lambda_j, residual checked (residual_check.h), for
// n >= 3 not normalised, as eigen_update forms it, except that a deflated
// weight's is e_j and a column whose scale-back would leave the double range
// comes with its largest entry in [1, 2).
//
// Solves into lambda (and q). Returns an empty UnsoundResult when the results
// are sound, otherwise the first fault of the last attempt; rho*||z||^2 must
// be finite. May throw std::bad_alloc (O(n) index lists).
UnsoundResult guarded_eigen_update(const CallContext& context, const GuardedArrays& arrays);

// The second attempt alone: both rewritings, deflation at the classical
// level, close poles folded, a dominant rank-one term capped; every bit of
// the plain computation is given up for accuracy at any scale. For the
// general solver, whose results are bound by accuracy only.
UnsoundResult deflating_eigen_update(const CallContext& context, const GuardedArrays& arrays);

// The first fault of eigenvalues for d: one that is not finite, or lies
// outside [d_i, d_{i+1}] (above d_n for i = n).
UnsoundResult first_unsound_eigenvalue(index_t n, const double* d, const double* lambda);

}  // namespace sorvenat::guard
