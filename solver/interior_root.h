// An interior root of the secular equation, d_i < lambda_i < d_{i+1}, n >= 3.
#pragma once

#include "types.h"

namespace sorvenat {

// Root i, 1 <= i <= n - 1. Writes delta(1..n) = d_j - lambda_i (held relative
// to the origin pole, d_i or d_{i+1}) and `lam`. Reentrant.
void interior_root(index_t n, index_t i, const double* d, const double* z, double* delta,
                   double rhoinv, double* lam);

}  // namespace sorvenat
