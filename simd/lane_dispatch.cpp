// Run-time choice of the lane kernels' instruction set. The modules run on
// users' machines, so the widest set is picked from what the processor and
// the operating system support (the compiler's cpu-feature query checks that
// the OS saves the wide registers, too).
#include "simd/lane_kernels.h"
#include "simd/product_kernels.h"

namespace sorvenat {
namespace {

struct Support {
  bool level[4];
};

Support query_support() {
  Support s{{true, false, false, false}};
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __builtin_cpu_init();
  s.level[1] = __builtin_cpu_supports("sse2") && sse2::kernels() != nullptr;
  s.level[2] = __builtin_cpu_supports("avx2") && avx2::kernels() != nullptr;
  s.level[3] = __builtin_cpu_supports("avx512f") && avx512::kernels() != nullptr;
#endif
  return s;
}

// Queried once (the initialisation of a function-local static is
// thread-safe; the compiler's feature query itself is not).
bool supported(SimdLevel level) {
  static const Support support = query_support();
  const int index = static_cast<int>(level);
  return index >= 0 && index < 4 && support.level[index];
}

}  // namespace

SimdLevel best_simd_level(SimdLevel limit) {
  for (int level = static_cast<int>(limit); level > 0; --level) {
    if (supported(static_cast<SimdLevel>(level))) return static_cast<SimdLevel>(level);
  }
  return SimdLevel::kScalar;
}

SimdLevel widest_simd_level() {
  static const SimdLevel widest = best_simd_level(SimdLevel::kAvx512);
  return widest;
}

const LaneKernels* fitting_kernels(const LaneKernels& widest, int count) {
  // Every narrower set than a supported one is supported too: each x86
  // processor with AVX-512F or AVX2 has the narrower sets.
  for (int level = 1; level < static_cast<int>(widest.level); ++level) {
    const LaneKernels* k = lane_kernels(static_cast<SimdLevel>(level));
    if (k != nullptr && k->width >= count) return k;
  }
  return &widest;
}

const LaneKernels* lane_kernels(SimdLevel level) {
  if (!supported(level)) return nullptr;
  switch (level) {
    case SimdLevel::kSse2:
      return sse2::kernels();
    case SimdLevel::kAvx2:
      return avx2::kernels();
    case SimdLevel::kAvx512:
      return avx512::kernels();
    case SimdLevel::kScalar:
      break;
  }
  return nullptr;
}

const AssemblyKernels* assembly_kernels(SimdLevel level) {
  if (!supported(level)) return nullptr;
  switch (level) {
    case SimdLevel::kSse2:
      return sse2::assembly_kernels();
    case SimdLevel::kAvx2:
      return avx2::assembly_kernels();
    case SimdLevel::kAvx512:
      return avx512::assembly_kernels();
    case SimdLevel::kScalar:
      break;
  }
  return nullptr;
}

const ProductKernels& product_kernels(SimdLevel level) {
  const ProductKernels* kernels = nullptr;
  if (supported(level)) {
    switch (level) {
      case SimdLevel::kSse2:
        kernels = sse2::product_kernels();
        break;
      case SimdLevel::kAvx2:
        kernels = avx2::product_kernels();
        break;
      case SimdLevel::kAvx512:
        kernels = avx512::product_kernels();
        break;
      case SimdLevel::kScalar:
        break;
    }
  }
  return kernels != nullptr ? *kernels : plain::product_kernels();
}

}  // namespace sorvenat
