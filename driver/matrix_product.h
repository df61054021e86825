// C = A*B on the threads, with the product kernels of simd/product_kernels.h:
// every entry summed over the depth in ascending order from zero, one
// multiply and one add per term, so that C has the same bits on every
// instruction set, thread count and machine. The eigenvector product of the
// updates calls this (U0*Q, and U*Qu, V*Qv for the singular value updates).
#pragma once

#include "driver/call_context.h"
#include "driver/execution_plan.h"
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

// The plan for a product of rows * cols * depth multiply-adds: planned as
// the secular sweep of an order with as many (root, pole) pairs over 8 (a
// pair of the sweep costs about as much as 8 multiply-adds of the
// product), so that a thread gets a share worth starting it for. An
// explicit thread count or lane set in the context is taken as it is (the
// product's bits depend on neither).
ExecutionPlan product_plan(const CallContext& context, index_t rows, index_t cols, index_t depth);

// c = a * b on product_plan's threads and lanes.
void multiply(const CallContext& context, ConstMatrixView a, ConstMatrixView b, MatrixView c);

}  // namespace sorvenat
