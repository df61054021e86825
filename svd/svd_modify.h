// The SVD of A after a small change, from the SVD A = U diag(s) V' one
// holds (U m-by-r, V n-by-r with orthonormal columns, s >= 0, r <= min(m,
// n), full or thin): a column or a row inserted or removed, or a rank-one
// term a*b' added. Each reduces to core_svd (svd/core_svd.h):
//   column inserted at `index`: p = U'x, rho q = x - U p, the appended core
//     [diag(s) p; 0 rho]; U <- [U q] Qu, V <- [V; e'] Qv (the new row at index);
//   column j removed: y = V(j,:)', eta nu = e_j - V y, the removed core on
//     the weights (y, eta); V <- [V nu] Qv without row j, U <- U Qu;
//   rows: the same on the transpose (U and V trade places);
//   a*b': H b = gamma e_0 (a Householder reflection), A H = U S (H V)' has
//     its column 0 removed and (A H) e_0 + gamma a inserted there, then
//     V <- H V.
// The derivations and error bounds are in docs/numerics.md.
//
// Results: triplets in descending order of sigma, as many as the new matrix
// can have (counts below), or the `keep` largest (keep <= 0: all). A new
// direction that the data leave out (x in the span of U, e_j in the span of
// V) is completed by a unit vector orthogonal to the basis, with sigma = 0.
#pragma once

#include "driver/call_context.h"
#include "solver/types.h"
#include "svd/uninitialized_values.h"

namespace sorvenat::svd {

struct SvdInput {
  index_t m = 0, n = 0, r = 0;
  const double* u = nullptr;  // m-by-r at ldu
  index_t ldu = 0;
  const double* s = nullptr;  // r
  const double* v = nullptr;  // n-by-r at ldv
  index_t ldv = 0;
};

struct SvdOutput {
  index_t m = 0, n = 0, r = 0;
  Values u;  // m-by-r, leading dimension m
  Values s;  // r, descending
  Values v;  // n-by-r, leading dimension n
};

// The result as the input of the next change (streaming).
SvdInput input_of(const SvdOutput& out);

// The triplets each change leaves (before `keep`).
index_t inserted_count(index_t m, index_t n, index_t r, int axis);
index_t removed_count(index_t m, index_t n, index_t r, int axis);
index_t updated_count(index_t m, index_t n, index_t r);

// axis 1: x (m) becomes column `index` of A (0 <= index <= n); axis 0: x
// (n) becomes row `index` (0 <= index <= m).
// Each on the threads the context's plan gives for order max(m, n).
SvdOutput svd_insert(const CallContext& context, const SvdInput& in, const double* x, int axis,
                     index_t index, index_t keep);

// axis 1: column `index` removed (0 <= index < n); axis 0: row `index`.
SvdOutput svd_remove(const CallContext& context, const SvdInput& in, int axis, index_t index,
                     index_t keep);

// A + a b', a (m), b (n).
SvdOutput svd_update(const CallContext& context, const SvdInput& in, const double* a,
                     const double* b, index_t keep);

// The same into the arrays of `out`, whose storage is kept when it is large
// enough: a caller that changes an SVD again and again (two SvdOutputs in
// turn) then writes into pages it already has. A fresh 80 MB U costs more
// in first-touch page faults than its product (docs/svd_performance.md).
// out's arrays must not hold `in`'s factors.
void svd_insert(const CallContext& context, const SvdInput& in, const double* x, int axis,
                index_t index, index_t keep, SvdOutput& out);
void svd_update(const CallContext& context, const SvdInput& in, const double* a, const double* b,
                index_t keep, SvdOutput& out);

// The threads of a change of `in` under the context.
int svd_threads(const CallContext& context, const SvdInput& in);

}  // namespace sorvenat::svd
