// What one call asks of the machine: the threads, the lane set and the test
// hooks. Each door (the MEX gateways, the C and C++ API, Python, the tools)
// makes one and passes it down by value, so that nothing below the doors
// reads the environment and every call can choose its own thread count.
#pragma once

#include "driver/sweep_faults.h"

namespace sorvenat {

struct CallContext {
  // 0: the default plan's count for each problem's size; n >= 1: n threads
  // (1 is the serial path), at most kThreadsPerCpu per available processor.
  int threads = 0;
  // A SimdLevel, or the widest supported one below it; -1: the widest
  // supported (the plain loops below kMinOrderForLanes).
  int simd = -1;
  // Tests only: failures to inject into the sweep (null: none).
  SweepFaults* faults = nullptr;
};

// The context that the texts of a thread count and a lane set ask for
// (null or unreadable: the default): a positive count of threads; "0" or
// "scalar", "sse2", "avx2", "avx512".
CallContext context_from_texts(const char* threads, const char* simd);

}  // namespace sorvenat
