// How close the evaluation and midpoint passes of the lane kernels come to
// the divider, measured on this machine in one run.
#pragma once

#include "simd/lane_kernels.h"

namespace sorvenat::bench {

// Nanoseconds per term (one pole for one root) on one thread.
struct PassRates {
  double evaluate;  // the evaluation pass (sums around the origin, deltas updated)
  double midpoint;  // the midpoint sums
  double limit;     // the divider: a loop of the same shape that only divides
};

// For a level this processor supports (not kScalar), over n poles.
PassRates pass_rates(SimdLevel level, int n);

}  // namespace sorvenat::bench
