// The matrix-product kernels, one table per instruction set: the inner
// block of C = A*B, a strip of `rows` rows by `cols` columns of C over a
// strip of A packed for it and the columns of B as they are
// (driver/matrix_product.h packs A and spreads the blocks over the threads).
//
// Every entry of C is summed in one fixed order: c_ij = 0, then
// c_ij = c_ij + a_ip * b_pj for p = 0, 1, ..., depth - 1, one rounded
// multiply and one rounded add each (never fused). Every set, the plain one
// included, takes exactly these operations: the sets differ only in how many
// entries one instruction holds. So the bits of C depend neither on the
// set, nor on the blocking, nor on the threads, nor on any cache size.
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
