// How one call of eigen_update runs: how many threads share the roots and
// the eigenvector rows, and which instruction set the lane kernels use.
// Every plan gives the same bits; only the time differs.
#pragma once

#include "driver/call_context.h"
#include "driver/column_check.h"
#include "driver/sweep_faults.h"
#include "simd/lane_kernels.h"
#include "solver/types.h"

namespace sorvenat {

struct ExecutionPlan {
  int threads;     // 1: everything on the calling thread
  SimdLevel simd;  // kScalar: one root at a time, the plain loops
  // Tests only: failures to inject into the sweep (null: none).
  SweepFaults* faults = nullptr;
  // With vectors: receives every column of q once it is final (null: none).
  ColumnCheck* check = nullptr;
};

// The plan for order n under the call's context (its hooks included).
ExecutionPlan plan_for(const CallContext& context, index_t n);

// The processors in the affinity mask, read now: the calling thread's on
// Linux (sched_getaffinity; a process started under taskset has it on every
// thread), the process's on Windows (GetProcessAffinityMask). 0 when it
// cannot be read.
int cpus_in_affinity_mask();

// The processors this process may run on: those of its affinity mask, or
// all hardware threads when the mask cannot be read. Found at the first
// call.
int available_cpus();

// Explicit requests for threads get at most this many per available
// processor (more only adds the cost of starting them), and never more than
// kMaxThreads.
inline constexpr int kThreadsPerCpu = 4;
inline constexpr int kMaxThreads = 1024;

// The default plan gives each thread at least this many (root, pole) pairs,
// n^2 in all. The workers wait between calls (worker_pool.h), so a thread
// costs its wake-up and its share of the batch's bookkeeping, 10 to 30
// microseconds, which it wins back with about 60 microseconds of lane work.
// So orders below about 280 run on one thread (and pages of such orders in
// sorvenat_eig share the threads instead), and all threads are used from
// about n = 800 on 15 hardware threads.
inline constexpr double kPairsPerThread = 40000.0;

// Smallest order at which the default plan uses the lane kernels.
inline constexpr index_t kMinOrderForLanes = 5;

}  // namespace sorvenat
