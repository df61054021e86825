// The weights of a term in the eigenvector basis: z = U'v for the columns
// of V at once, Z = U'V.
//
// Each entry is a dot product of two columns of length n. Its grouping is
// fixed (four running sums over the rows i = 0, 1, 2, 3 mod 4, added as
// (s0 + s1) + (s2 + s3), then the last n mod 4 rows in order), so the bits do
// not depend on the thread count, the array's alignment or the instruction
// set; four sums also break the chain of dependent additions.
//
// Cost: n^2 k multiply-adds, one pass over U per call (the k columns of V
// stay in cache while a column of U is read), the columns of U shared out
// over the threads.
#pragma once

#include <cstddef>

#include "solver/types.h"

namespace sorvenat::update {

// The dot product of x and y (n elements each) in the grouping above.
double column_dot(std::size_t n, const double* x, const double* y);

// z (n-by-k, leading dimension n) = u' v, u n-by-n and v n-by-k (leading
// dimension n each), on `threads` threads. z must not overlap u or v.
void projected_weights(index_t n, index_t k, const double* u, const double* v, double* z,
                       int threads);

}  // namespace sorvenat::update
