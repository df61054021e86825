// Lane kernels for SSE2: two roots per register. The baseline of every x86
// build, 32-bit included.
#include "simd/lane_kernels.h"
#include "simd/product_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#define SORVENAT_LANE_NAMESPACE sse2
#include "simd/lane_kernels_impl.h"
#include "simd/product_kernels_impl.h"

namespace sorvenat::sse2 {
namespace {

struct Ops {
  using reg = __m128d;
  using mask = __m128d;
  static constexpr int width = 2;
  static reg load(const double* p) { return _mm_loadu_pd(p); }
  static void store(double* p, reg v) { _mm_storeu_pd(p, v); }
  static reg set1(double x) { return _mm_set1_pd(x); }
  static reg zero() { return _mm_setzero_pd(); }
  static reg add(reg a, reg b) { return _mm_add_pd(a, b); }
  static reg sub(reg a, reg b) { return _mm_sub_pd(a, b); }
  static reg mul(reg a, reg b) { return _mm_mul_pd(a, b); }
  static reg div(reg a, reg b) { return _mm_div_pd(a, b); }
  static reg abs(reg a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
  static mask less(reg a, reg b) { return _mm_cmplt_pd(a, b); }
  // All bits of lane l set when bit l of `bits` is.
  static mask lanes(unsigned bits) {
    const auto lane = [bits](int l) { return -static_cast<long long>((bits >> l) & 1u); };
    return _mm_castsi128_pd(_mm_set_epi64x(lane(1), lane(0)));
  }
  // m ? a : b, bit for bit.
  static reg select(mask m, reg a, reg b) {
    return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b));
  }
};

constexpr LaneKernels kKernels = make_kernels<Ops>(SimdLevel::kSse2);
constexpr AssemblyKernels kAssemblyKernels = make_assembly_kernels<Ops>(SimdLevel::kSse2);
// Eight registers on 32-bit x86, sixteen on x86-64.
#if defined(__x86_64__)
constexpr ProductKernels kProductKernels = make_product_kernels<Ops, 2, 4>(SimdLevel::kSse2);
#else
constexpr ProductKernels kProductKernels = make_product_kernels<Ops, 2, 2>(SimdLevel::kSse2);
#endif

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

}  // namespace sorvenat::sse2

#else

namespace sorvenat::sse2 {
const LaneKernels* kernels() {
  return nullptr;
}
const AssemblyKernels* assembly_kernels() {
  return nullptr;
}
const ProductKernels* product_kernels() {
  return nullptr;
}
}  // namespace sorvenat::sse2

#endif
