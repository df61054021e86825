// The matrix-product kernels, one table per instruction set: a strip of C
// over a packed strip of A and B's columns in place. Every entry is summed
// in one fixed order, unfused, so C's bits depend on no set, blocking,
// thread count or cache. See docs/development.md, "The product kernels".
#pragma once

#include "simd/index_type.h"
#include "simd/lane_kernels.h"

namespace sorvenat {

struct ProductKernels {
  SimdLevel level;
  int rows;  // of C per strip: a multiple of the set's width
  int cols;  // of C per strip

  // c (rows x cols, leading dimension ldc) = (accumulate ? c : 0)
  //   + sum_{p < depth, ascending} a_p * b_p', where
  // a_p = a[p * rows .. p * rows + rows) (column p of the packed A strip)
  // and b_p = (b[p], b[p + ldb], ..., b[p + (cols - 1) * ldb]) (row p of
  // B, column-major with leading dimension ldb).
  void (*multiply_strip)(index_t depth, const double* a, const double* b, index_t ldb, double* c,
                         index_t ldc, bool accumulate);
};

namespace plain {
const ProductKernels& product_kernels();
}  // namespace plain
namespace sse2 {
const ProductKernels* product_kernels();
}  // namespace sse2
namespace avx2 {
const ProductKernels* product_kernels();
}  // namespace avx2
namespace avx512 {
const ProductKernels* product_kernels();
}  // namespace avx512

// The kernels of a level this processor supports; the plain ones for
// kScalar and for a level it lacks.
const ProductKernels& product_kernels(SimdLevel level);

}  // namespace sorvenat
