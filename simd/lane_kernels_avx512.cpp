// Lane kernels for AVX-512F: eight roots per register, with mask registers
// for the lanes. Compiled with -mavx512f and only entered after the
// processor has been found to have it; everything it defines is in
// sorvenat::avx512 (see lane_kernels_impl.h).
#include "simd/lane_kernels.h"
#include "simd/product_kernels.h"

#if defined(__AVX512F__)
#include <immintrin.h>

#define SORVENAT_LANE_NAMESPACE avx512
#include "simd/lane_kernels_impl.h"
#include "simd/product_kernels_impl.h"

namespace sorvenat::avx512 {
namespace {

struct Ops {
  using reg = __m512d;
  using mask = __mmask8;
  static constexpr int width = 8;
  static reg load(const double* p) { return _mm512_loadu_pd(p); }
  static void store(double* p, reg v) { _mm512_storeu_pd(p, v); }
  static reg set1(double x) { return _mm512_set1_pd(x); }
  static reg zero() { return _mm512_setzero_pd(); }
  static reg add(reg a, reg b) { return _mm512_add_pd(a, b); }
  static reg sub(reg a, reg b) { return _mm512_sub_pd(a, b); }
  static reg mul(reg a, reg b) { return _mm512_mul_pd(a, b); }
  static reg div(reg a, reg b) { return _mm512_div_pd(a, b); }
  static reg abs(reg a) { return _mm512_abs_pd(a); }
  static mask less(reg a, reg b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
  // Lane l is bit l of the mask register.
  static mask lanes(unsigned bits) { return static_cast<mask>(bits); }
  // m ? a : b, bit for bit.
  static reg select(mask m, reg a, reg b) { return _mm512_mask_blend_pd(m, b, a); }
};

constexpr LaneKernels kKernels = make_kernels<Ops>(SimdLevel::kAvx512);
constexpr AssemblyKernels kAssemblyKernels = make_assembly_kernels<Ops>(SimdLevel::kAvx512);
constexpr ProductKernels kProductKernels = make_product_kernels<Ops, 3, 8>(SimdLevel::kAvx512);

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

}  // namespace sorvenat::avx512

#else

namespace sorvenat::avx512 {
const LaneKernels* kernels() {
  return nullptr;
}
const AssemblyKernels* assembly_kernels() {
  return nullptr;
}
const ProductKernels* product_kernels() {
  return nullptr;
}
}  // namespace sorvenat::avx512

#endif
