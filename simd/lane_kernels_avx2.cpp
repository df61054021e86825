// Lane kernels for AVX2: four roots per register. This file is compiled with
// -mavx2 and is only entered after the processor has been found to have it;
// everything it defines is in sorvenat::avx2 (see lane_kernels_impl.h).
#include "simd/lane_kernels.h"
#include "simd/product_kernels.h"

#if defined(__AVX2__)
#include <immintrin.h>

#define SORVENAT_LANE_NAMESPACE avx2
#include "simd/lane_kernels_impl.h"
#include "simd/product_kernels_impl.h"

namespace sorvenat::avx2 {
namespace {

struct Ops {
  using reg = __m256d;
  using mask = __m256d;
  static constexpr int width = 4;
  static reg load(const double* p) { return _mm256_loadu_pd(p); }
  static void store(double* p, reg v) { _mm256_storeu_pd(p, v); }
  static reg set1(double x) { return _mm256_set1_pd(x); }
  static reg zero() { return _mm256_setzero_pd(); }
  static reg add(reg a, reg b) { return _mm256_add_pd(a, b); }
  static reg sub(reg a, reg b) { return _mm256_sub_pd(a, b); }
  static reg mul(reg a, reg b) { return _mm256_mul_pd(a, b); }
  static reg div(reg a, reg b) { return _mm256_div_pd(a, b); }
  static reg abs(reg a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
  static mask less(reg a, reg b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
  // All bits of lane l set when bit l of `bits` is.
  static mask lanes(unsigned bits) {
    const auto lane = [bits](int l) { return -static_cast<long long>((bits >> l) & 1u); };
    return _mm256_castsi256_pd(_mm256_set_epi64x(lane(3), lane(2), lane(1), lane(0)));
  }
  // m ? a : b, bit for bit.
  static reg select(mask m, reg a, reg b) { return _mm256_blendv_pd(b, a, m); }
};

constexpr LaneKernels kKernels = make_kernels<Ops>(SimdLevel::kAvx2);
constexpr AssemblyKernels kAssemblyKernels = make_assembly_kernels<Ops>(SimdLevel::kAvx2);
constexpr ProductKernels kProductKernels = make_product_kernels<Ops, 2, 6>(SimdLevel::kAvx2);

}  // namespace

const LaneKernels* kernels() {
  return &kKernels;
}

const AssemblyKernels* assembly_kernels() {
  return &kAssemblyKernels;
}

const ProductKernels* product_kernels() {
  return &kProductKernels;
}

}  // namespace sorvenat::avx2

#else

namespace sorvenat::avx2 {
const LaneKernels* kernels() {
  return nullptr;
}
const AssemblyKernels* assembly_kernels() {
  return nullptr;
}
const ProductKernels* product_kernels() {
  return nullptr;
}
}  // namespace sorvenat::avx2

#endif
