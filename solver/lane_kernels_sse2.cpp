// Lane kernels for SSE2: two roots per register. The baseline of every x86
// build, 32-bit included.
#include "lane_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "lane_kernels_impl.h"

namespace sorvenat {
namespace {

struct Sse2 {
  using reg = __m128d;
  using mask = __m128d;
  static constexpr int width = 2;
  static constexpr bool kMaskIsBits = false;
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
  // m ? a : b, bit for bit.
  static reg select(mask m, reg a, reg b) {
    return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b));
  }
};

constexpr LaneKernels kKernels = make_kernels<Sse2>(SimdLevel::kSse2);

}  // namespace

const LaneKernels* sse2_kernels() {
  return &kKernels;
}

}  // namespace sorvenat

#else

namespace sorvenat {
const LaneKernels* sse2_kernels() {
  return nullptr;
}
}  // namespace sorvenat

#endif
