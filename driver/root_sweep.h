// The sweep over the roots, shared by threads and, with lane kernels, run
// several roots per thread side by side; with eigenvectors the same threads
// then assemble them.
#pragma once

#include <cstddef>

#include "driver/column_check.h"
#include "driver/sweep_faults.h"
#include "simd/lane_kernels.h"
#include "solver/types.h"

namespace sorvenat {

// Roots 1..n of order n >= 3 into lambda; with `vectors`, root i's delta
// vector into column i of work (leading dimension ldw), otherwise work
// receives the delta vector of root n, as the one-thread sweep leaves it.
// kernels null: one root at a time. With `vectors`, the eigenvector assembly
// follows on the same threads (z becomes z-hat, q the eigenvectors).
//
// Returns false when the sweep could not be completed but d, z and rho are
// as they were (lambda, work and q may hold anything): the scratch could not
// be had, or a task failed before the assembly began. The plain serial
// sweep, which needs no scratch, then gives the results. A failure once the
// assembly has begun to change z is rethrown, once every thread is joined.
// A thread that cannot be started is no failure: its share is done by the
// others. `faults` (null in normal use) injects failures for tests. With
// `origins` (n of them), each root also records where it was found. With
// `check` and `vectors`, every column of q goes to it once it is final.
bool sweep_roots(const LaneKernels* kernels, int threads, index_t n, const double* d, double* z,
                 double rho, double* lambda, double* work, std::ptrdiff_t ldw, bool vectors,
                 double* q, std::ptrdiff_t ldq, SweepFaults* faults = nullptr,
                 RootOrigin* origins = nullptr, ColumnCheck* check = nullptr);

}  // namespace sorvenat
