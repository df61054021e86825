// The loop keeps several pairs (as many as the registers hold: 6 of 16, 12
// of 32), each step taking x_i = x_i * m and then s_i = s_i + x_i: as many
// chains of multiplies and of adds, more than the units' latency times
// their number, so that only the throughput of
// the multiply and add units binds it, as in the product kernels' strips
// (one multiply and one add per term). m is 1, read at run time so that the
// compiler cannot drop the multiply, and x stays where it started.
#include "bench/multiply_add_peak.h"

#include <immintrin.h>

#include <algorithm>
#include <chrono>

#include "driver/parallel_for.h"

namespace sorvenat::bench {
namespace {

volatile double sink;
volatile double unit = 1.0;

constexpr long kSteps = 1 << 22;

// One loop per set, the same text over its own intrinsics, unrolled at any
// optimisation level so that the pairs stay in registers.
#define SORVENAT_PEAK_LOOP(chains, reg, set1, mul, add, first)  \
  reg s[chains];                                                \
  reg x[chains];                                                \
  const reg factor = set1(unit);                                \
  for (int i = 0; i < chains; ++i) {                            \
    s[i] = set1(value);                                         \
    x[i] = set1(value);                                         \
  }                                                             \
  for (long step = 0; step < kSteps; ++step) {                  \
    _Pragma("GCC unroll 16") for (int i = 0; i < chains; ++i) { \
      x[i] = mul(x[i], factor);                                 \
      s[i] = add(s[i], x[i]);                                   \
    }                                                           \
  }                                                             \
  reg total = s[0];                                             \
  for (int i = 1; i < chains; ++i) total = add(total, s[i]);    \
  return first(total)

__attribute__((target("sse2"))) double loop_sse2(double value) {
  SORVENAT_PEAK_LOOP(6, __m128d, _mm_set1_pd, _mm_mul_pd, _mm_add_pd, _mm_cvtsd_f64);
}

__attribute__((target("avx2"))) double loop_avx2(double value) {
  SORVENAT_PEAK_LOOP(6, __m256d, _mm256_set1_pd, _mm256_mul_pd, _mm256_add_pd, _mm256_cvtsd_f64);
}

__attribute__((target("avx512f"))) double loop_avx512(double value) {
  SORVENAT_PEAK_LOOP(12, __m512d, _mm512_set1_pd, _mm512_mul_pd, _mm512_add_pd, _mm512_cvtsd_f64);
}

#undef SORVENAT_PEAK_LOOP

int chains(SimdLevel level) {
  return level == SimdLevel::kAvx512 ? 12 : 6;
}

int width(SimdLevel level) {
  switch (level) {
    case SimdLevel::kAvx512:
      return 8;
    case SimdLevel::kAvx2:
      return 4;
    default:
      return 2;
  }
}

double loop(SimdLevel level, double value) {
  switch (level) {
    case SimdLevel::kAvx512:
      return loop_avx512(value);
    case SimdLevel::kAvx2:
      return loop_avx2(value);
    default:
      return loop_sse2(value);
  }
}

}  // namespace

double multiply_add_peak(SimdLevel level, int threads) {
  double best = 0.0;
  for (int repeat = 0; repeat < 3; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    parallel_for(threads, [&](int t) { sink = loop(level, 1.0 + t); });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double flops = 2.0 * chains(level) * width(level) * static_cast<double>(kSteps) * threads;
    best = std::max(best, flops / seconds * 1e-9);
  }
  return best;
}

}  // namespace sorvenat::bench
