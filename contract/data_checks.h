// Where data break the rules of the three-argument computation: the tests
// every door (the MEX gateways, the C API) applies, each written once, so
// that the same data meet the same error everywhere.
#pragma once

#include "solver/types.h"

namespace sorvenat::contract {

// 0-based index of the first NaN or Inf of x[0..count), or -1.
index_t first_non_finite(const double* x, index_t count);

// The first j >= 1 with d[j-1] < d[j] false (strictly ascending broken,
// -0 after +0 included), or -1.
index_t first_not_ascending(index_t n, const double* d);

// The first zero (either sign) of z[0..n), or -1; for n = 1 a zero weight
// is harmless (the answer d_1 is exact), so -1.
index_t first_zero_weight(index_t n, const double* z);

// |rho| * ||z||^2 finite: the rank-one term's norm, so A itself is a
// matrix of doubles. The norm is scaled (scaled_norm), so only the product
// can overflow.
bool rank_one_representable(index_t n, const double* z, double rho);

}  // namespace sorvenat::contract
