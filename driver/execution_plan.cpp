#include "driver/execution_plan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace sorvenat {

int cpus_in_affinity_mask() {
#if defined(_WIN32)
  DWORD_PTR process_mask = 0;
  DWORD_PTR system_mask = 0;
  // Both masks are zero for a process whose threads span processor groups;
  // the caller then falls back on the machine's count.
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) return 0;
  int count = 0;
  for (; process_mask != 0; process_mask &= process_mask - 1) ++count;
  return count;
#elif defined(__linux__)
  // A fixed cpu_set_t covers 1024 processors; larger machines need a set of
  // their size, which the call reports by failing with EINVAL.
  for (int size = CPU_SETSIZE; size <= (1 << 16); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) return 0;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    const bool read = sched_getaffinity(0, bytes, set) == 0;
    const int count = read ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (read) return count;
  }
  return 0;
#else
  return 0;
#endif
}

namespace {

// A positive thread count from text, or 0 when none is given.
int parse_threads(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || value <= 0) return 0;
  return value > kMaxThreads ? kMaxThreads : static_cast<int>(value);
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

int available_cpus() {
  static const int count = [] {
    const int in_mask = cpus_in_affinity_mask();
    if (in_mask > 0) return in_mask;
    const unsigned machine = std::thread::hardware_concurrency();
    return machine == 0 ? 1 : static_cast<int>(machine);
  }();
  return count;
}

CallContext context_from_texts(const char* threads, const char* simd) {
  CallContext context;
  context.threads = parse_threads(threads);
  context.simd = parse_simd(simd);
  return context;
}

ExecutionPlan plan_for(const CallContext& context, index_t n) {
  ExecutionPlan plan;
  const int cpus = available_cpus();
  if (context.threads > 0) {
    plan.threads = std::min({context.threads, kThreadsPerCpu * cpus, kMaxThreads});
  } else {
    const double pairs = static_cast<double>(n) * static_cast<double>(n);
    const double share = pairs / kPairsPerThread;
    plan.threads = share < 1.0 ? 1 : share >= cpus ? cpus : static_cast<int>(share);
  }
  if (context.simd >= 0) {
    plan.simd = best_simd_level(static_cast<SimdLevel>(context.simd));
  } else {
    plan.simd = (n >= kMinOrderForLanes) ? widest_simd_level() : SimdLevel::kScalar;
  }
  plan.faults = context.faults;
  return plan;
}

}  // namespace sorvenat
