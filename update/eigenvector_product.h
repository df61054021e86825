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
// The dense product is Eigen's matrix product, run on the threads over
// tiles of kRowBlock rows and kColumnBlock columns of U(:, C) (so that even
// a small C keeps the threads busy) and summed over R in chunks of
// kDepthChunk rows, the chunks added in order. The row and depth sizes are
// fixed, so the grouping of every entry depends neither on the thread count
// nor on the cache sizes Eigen reads from the processor (its own depth
// blocking only splits depths beyond about 400 on a 32 KiB level-1 cache);
// the tiles' width does not enter the grouping at all (tried: widths 36 to
// 256 give the same bits), only the time.
#pragma once

#include "solver/types.h"

namespace sorvenat::update {

inline constexpr index_t kSparseColumn = 8;
inline constexpr index_t kColumnBlock = 64;
inline constexpr index_t kRowBlock = 256;
inline constexpr index_t kDepthChunk = 256;

// How Q splits (for the benchmark's account of the work).
struct ProductShape {
  index_t sparse_columns = 0;
  index_t dense_columns = 0;  // |C|
  index_t dense_rows = 0;     // |R|
};

// u (n-by-n, leading dimension n) = u0 * q, u0 and q n-by-n with leading
// dimension n; u must not overlap u0 or q. May throw std::bad_alloc.
ProductShape eigenvector_product(index_t n, const double* u0, const double* q, double* u,
                                 int threads);

}  // namespace sorvenat::update
