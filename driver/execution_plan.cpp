#include "execution_plan.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace sorvenat {
namespace {

int hardware_threads() {
  static const int count = [] {
    const unsigned c = std::thread::hardware_concurrency();
    return c == 0 ? 1 : static_cast<int>(c);
  }();
  return count;
}

// A positive thread count from the environment, or 0 when none is set.
int requested_threads() {
  const char* text = std::getenv("SORVENAT_NUM_THREADS");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value <= 0) return 0;
  return value > 1024 ? 1024 : static_cast<int>(value);
}

// The instruction set asked for, or -1 when none is.
int requested_simd() {
  const char* text = std::getenv("SORVENAT_SIMD");
  if (text == nullptr) return -1;
  if (std::strcmp(text, "0") == 0 || std::strcmp(text, "scalar") == 0) return 0;
  if (std::strcmp(text, "sse2") == 0) return 1;
  if (std::strcmp(text, "avx2") == 0) return 2;
  if (std::strcmp(text, "avx512") == 0) return 3;
  return -1;
}

}  // namespace

ExecutionPlan plan_from_environment(index_t n, bool vectors) {
  (void)vectors;
  ExecutionPlan plan;
  const int threads = requested_threads();
  if (threads > 0) {
    plan.threads = threads;
  } else {
    plan.threads = (n >= kMinOrderForThreads) ? hardware_threads() : 1;
  }
  const int simd = requested_simd();
  if (simd >= 0) {
    plan.simd = best_simd_level(static_cast<SimdLevel>(simd));
  } else {
    plan.simd = (n >= kMinOrderForLanes) ? best_simd_level(SimdLevel::kAvx512) : SimdLevel::kScalar;
  }
  return plan;
}

}  // namespace sorvenat
