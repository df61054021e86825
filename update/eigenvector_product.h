// U = U0*Q for the eigenvectors Q of one term, using what deflation left:
// sparse columns of Q as short combinations, the rest as one dense product
// on the rows they use, with the same bits on every set, thread count and
// cache. See docs/numerics.md, "The product with the basis".
#pragma once

#include "simd/lane_kernels.h"
#include "solver/types.h"

namespace sorvenat::update {

// A column of Q with at most this many non-zero entries is formed as a short
// combination of U0's columns rather than in the dense product.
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
