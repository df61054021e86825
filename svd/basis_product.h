// The products that turn the bases, U*Qu and V*Qv, Qu and Qv the core's
// small vector matrices: driver/matrix_product.h's kernels on the project's
// threads (every entry summed over the depth in ascending order, the same
// bits on every instruction set and thread count), and the vector passes
// of the reductions.
#pragma once

#include <span>

#include "solver/types.h"

namespace sorvenat::svd {

// out (rows-by-cols at ld_out) = [a extra] * b: a rows-by-depth at lda,
// extra one more column of rows (null: none), b (depth + 1)-by-cols at ldb
// (depth-by-cols without extra). The extra column's term is added to each
// tile while it is in cache (a new direction q of U costs no pass of its
// own over the result). out apart from a, extra and b. May throw
// std::bad_alloc.
void basis_product(index_t rows, index_t depth, index_t cols, const double* a, index_t lda,
                   const double* extra, const double* b, index_t ldb, double* out, index_t ld_out,
                   int threads);

// y (cols) = a' x, a rows-by-cols at lda, x rows: one dot product per
// column (four running sums, fixed grouping), the columns over the threads.
void transposed_product(index_t rows, index_t cols, const double* a, index_t lda, const double* x,
                        double* y, int threads);

// ||x||, scaled by max|x_i| so that no square overflows or underflows.
double scaled_norm(std::span<const double> x);

// x (rows) -= a y, a rows-by-cols at lda, y cols; blocks of rows over the
// threads, each row's sum in column order.
void subtract_product(index_t rows, index_t cols, const double* a, index_t lda, const double* y,
                      double* x, int threads);

}  // namespace sorvenat::svd
