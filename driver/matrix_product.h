// C = A*B on the threads, with the product kernels of simd/product_kernels.h:
// every entry summed over the depth in ascending order from zero, one
// multiply and one add per term, so that C has the same bits on every
// instruction set, thread count and machine. The eigenvector product of the
// updates calls this (U0*Q, and U*Qu, V*Qv for the singular value updates).
#pragma once

#include "simd/index_type.h"
#include "simd/lane_kernels.h"

namespace sorvenat {

// A column-major matrix: entry (i, j) at data[i + j * stride].
struct ConstMatrixView {
  const double* data;
  index_t rows;
  index_t cols;
  index_t stride;
};

struct MatrixView {
  double* data;
  index_t rows;
  index_t cols;
  index_t stride;
};

// c = a * b (a.cols == b.rows, c a.rows x b.cols, not overlapping a or b),
// on up to `threads` threads with the kernels of `level` (the plain ones
// when this processor lacks it). An empty depth gives zeros. May throw
// std::bad_alloc; throws std::invalid_argument on shapes that do not fit.
void multiply(ConstMatrixView a, ConstMatrixView b, MatrixView c, int threads, SimdLevel level);

}  // namespace sorvenat
