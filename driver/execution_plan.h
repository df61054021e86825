// How one call of eigen_update runs: how many threads share the roots and
// the eigenvector rows, and which instruction set the lane kernels use.
// Every plan gives the same bits; only the time differs.
#pragma once

#include "types.h"

namespace sorvenat {

// Roots one at a time, with the plain loops.
enum class SimdLevel { kScalar = 0 };

struct ExecutionPlan {
  int threads;     // 1: everything on the calling thread
  SimdLevel simd;  // kScalar: one root at a time, the plain loops
};

// The plan for order n from the environment and the machine:
//   SORVENAT_NUM_THREADS  a positive count of threads (1 = the serial path);
//                         unset or not a positive number: all hardware
//                         threads for large orders, one for small ones
ExecutionPlan plan_from_environment(index_t n, bool vectors);

// Smallest order at which the default plan uses more than one thread.
inline constexpr index_t kMinOrderForThreads = 200;

// eigen_update with an explicit plan (same arguments, same results).
void eigen_update_with(const ExecutionPlan& plan, const index_t* want_vectors, const index_t* n,
                       double* lambda, double* work, const index_t* ldw, const double* rho,
                       const double* d, double* z, double* q, const index_t* ldq);

}  // namespace sorvenat
