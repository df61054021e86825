// The machine's own limit for the product kernels' shape: a loop of
// independent multiplies, each followed by its own add (never fused), on
// every thread at once, measured in one run.
#pragma once

#include "simd/lane_kernels.h"

namespace sorvenat::bench {

// GFLOP/s (a multiply and an add are two flops) of `threads` threads each
// running the loop with the registers of `level` (SSE2 for kScalar).
double multiply_add_peak(SimdLevel level, int threads);

}  // namespace sorvenat::bench
