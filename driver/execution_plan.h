// How one call of eigen_update runs: how many threads share the roots and
// the eigenvector rows, and which instruction set the lane kernels use.
// Every plan gives the same bits; only the time differs.
#pragma once

#include "lane_kernels.h"
#include "types.h"

namespace sorvenat {

struct ExecutionPlan {
  int threads;     // 1: everything on the calling thread
  SimdLevel simd;  // kScalar: one root at a time, the plain loops
};

// The plan for order n from the environment and the machine:
//   SORVENAT_NUM_THREADS  a positive count of threads (1 = the serial path);
//                         unset or not a positive number: all hardware
//                         threads for large orders, one for small ones
//   SORVENAT_SIMD         0 (or "scalar"), "sse2", "avx2", "avx512": that
//                         instruction set, or the widest supported one below
//                         it; unset or anything else: the widest supported
ExecutionPlan plan_from_environment(index_t n, bool vectors);

// Smallest orders at which the default plan uses more than one thread, and
// the lane kernels.
inline constexpr index_t kMinOrderForThreads = 200;
inline constexpr index_t kMinOrderForLanes = 8;

// eigen_update with an explicit plan (same arguments, same results).
void eigen_update_with(const ExecutionPlan& plan, const index_t* want_vectors, const index_t* n,
                       double* lambda, double* work, const index_t* ldw, const double* rho,
                       const double* d, double* z, double* q, const index_t* ldq);

}  // namespace sorvenat
