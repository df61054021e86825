// U = U0*Q for the eigenvectors Q of one term, using what deflation left.
//
// A deflated eigenvalue's column of Q is a unit vector e_j, or a few
// rotations of one (close poles folded together); the other rows of the
// undeflated columns are zero where a weight was deflated. So the columns of
// Q fall in two kinds, found from Q itself (exact zeros):
// - sparse columns (at most kSparseColumn non-zero entries): U's column is
//   that short combination of U0's columns, n flops per entry;
// - the rest, C, which are non-zero only on the rows R they use: U(:, C) =
//   U0(:, R) * Q(R, C), one dense product of n*|R|*|C| multiply-adds.
// Low-rank starting points and v in the span of a few columns of U0 leave a
// small C, and the product shrinks with it.
//
// The dense product is the project's own (driver/matrix_product.h): every
// entry summed over R in ascending order, so that U has the same bits on
// every instruction set, thread count and cache size.
#pragma once

#include "simd/lane_kernels.h"
#include "solver/types.h"

namespace sorvenat::update {

inline constexpr index_t kSparseColumn = 8;

// How Q splits (for the benchmark's account of the work).
struct ProductShape {
  index_t sparse_columns = 0;
  index_t dense_columns = 0;  // |C|
  index_t dense_rows = 0;     // |R|
};

// u (n-by-n, leading dimension n) = u0 * q, u0 and q n-by-n with leading
// dimension n; u must not overlap u0 or q. On up to `threads` threads with
// the product kernels of `level`. May throw std::bad_alloc.
ProductShape eigenvector_product(index_t n, const double* u0, const double* q, double* u,
                                 int threads, SimdLevel level);

}  // namespace sorvenat::update
