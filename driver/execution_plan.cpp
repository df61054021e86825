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

// A positive thread count from text, or 0 when none is given.
int parse_threads(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value <= 0) return 0;
  return value > 1024 ? 1024 : static_cast<int>(value);
}

// An instruction set from text, or -1 when none is named.
int parse_simd(const char* text) {
  if (text == nullptr) return -1;
  if (std::strcmp(text, "0") == 0 || std::strcmp(text, "scalar") == 0) return 0;
  if (std::strcmp(text, "sse2") == 0) return 1;
  if (std::strcmp(text, "avx2") == 0) return 2;
  if (std::strcmp(text, "avx512") == 0) return 3;
  return -1;
}

}  // namespace

PlanRequest parse_plan_request(const char* threads, const char* simd) {
  return {parse_threads(threads), parse_simd(simd)};
}

ExecutionPlan plan_for(index_t n, const PlanRequest& request) {
  ExecutionPlan plan;
  if (request.threads > 0) {
    plan.threads = request.threads;
  } else {
    const double pairs = static_cast<double>(n) * static_cast<double>(n);
    const double share = pairs / kPairsPerThread;
    plan.threads = share < 1.0                   ? 1
                   : share >= hardware_threads() ? hardware_threads()
                                                 : static_cast<int>(share);
  }
  if (request.simd >= 0) {
    plan.simd = best_simd_level(static_cast<SimdLevel>(request.simd));
  } else {
    plan.simd = (n >= kMinOrderForLanes) ? widest_simd_level() : SimdLevel::kScalar;
  }
  return plan;
}

ExecutionPlan plan_from_environment(index_t n, bool vectors) {
  (void)vectors;
  // Read once per process, like other thread-count variables: a call costs
  // well under a microsecond at small orders, and two environment look-ups
  // per call would be a tenth of that.
  static const PlanRequest request =
      parse_plan_request(std::getenv("SORVENAT_NUM_THREADS"), std::getenv("SORVENAT_SIMD"));
  return plan_for(n, request);
}

}  // namespace sorvenat
