// The matrix-product kernel, written once over the vector operations of
// lane_kernels_impl.h (whose rules it follows: included by the per-set
// files after that header, inside the set's own namespace, with nothing of
// the standard library) and instantiated per set with its strip shape.
//
// A strip is R registers of rows by C columns: R * C sums held in registers
// across the whole depth, each with its own chain of adds, so that the
// multiplies and the adds of one step are all independent and both units
// stay busy. Each step loads the R registers of column p of A (packed)
// once and broadcasts each of the C entries of row p of B (read in place:
// C columns of B, each in order) once.
#pragma once

#ifndef SORVENAT_LANE_NAMESPACE
#error "include simd/lane_kernels_impl.h first"
#endif

namespace sorvenat::SORVENAT_LANE_NAMESPACE {
namespace {

template <class O, int R, int C>
void multiply_strip(index_t depth, const double* a, const double* b, index_t ldb, double* c,
                    index_t ldc, bool accumulate) {
  using reg = typename O::reg;
  constexpr int W = O::width;
  constexpr int rows = R * W;
  reg sum[C][R];
  for (int j = 0; j < C; ++j) {
    for (int r = 0; r < R; ++r) {
      sum[j][r] = accumulate ? O::load(c + j * ldc + r * W) : O::zero();
    }
  }
  // Unrolled whatever the optimisation level, so that the sums stay in
  // registers.
  for (index_t p = 0; p < depth; ++p) {
    const double* column = a + p * rows;
    reg ap[R];
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) ap[r] = O::load(column + r * W);
#pragma GCC unroll 8
    for (int j = 0; j < C; ++j) {
      const reg bj = O::set1(b[j * ldb + p]);
#pragma GCC unroll 8
      for (int r = 0; r < R; ++r) sum[j][r] = O::add(sum[j][r], O::mul(ap[r], bj));
    }
  }
  for (int j = 0; j < C; ++j) {
    for (int r = 0; r < R; ++r) O::store(c + j * ldc + r * W, sum[j][r]);
  }
}

template <class O, int R, int C>
constexpr ProductKernels make_product_kernels(SimdLevel level) {
  return ProductKernels{level, R * O::width, C, &multiply_strip<O, R, C>};
}

}  // namespace
}  // namespace sorvenat::SORVENAT_LANE_NAMESPACE
