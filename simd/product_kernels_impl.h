// The matrix-product kernel, written once over lane_kernels_impl.h's vector
// operations (and under its rules) and instantiated per set with its strip
// shape: R x C sums held in registers across the depth, each its own chain
// of adds. See docs/development.md, "The product kernels".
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
  // Unrolled, so that the sums start in their registers rather than in a
  // stack copy of the array.
#pragma GCC unroll 8
  for (int j = 0; j < C; ++j) {
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) sum[j][r] = accumulate ? O::load(c + j * ldc + r * W) : O::zero();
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
#pragma GCC unroll 8
  for (int j = 0; j < C; ++j) {
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) O::store(c + j * ldc + r * W, sum[j][r]);
  }
}

template <class O, int R, int C>
constexpr ProductKernels make_product_kernels(SimdLevel level) {
  return ProductKernels{level, R * O::width, C, &multiply_strip<O, R, C>};
}

}  // namespace
}  // namespace sorvenat::SORVENAT_LANE_NAMESPACE
