#include "execution_plan.h"

#include <cstdlib>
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
  plan.simd = SimdLevel::kScalar;
  return plan;
}

}  // namespace sorvenat
