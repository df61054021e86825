// Constants shared by the iterations of the secular equation solver.
#pragma once

#include "types.h"

namespace sorvenat {

// Unit roundoff of IEEE double, 2^-53: the unit of every convergence test.
// A fixed constant rather than a run-time measurement, so that every build
// tests against exactly the same bound.
inline constexpr double kEpsilon = 1.1102230246251565e-16;

// Evaluations of f per root, for the largest-root and the interior-root
// iteration alike: the test is applied after evaluations 1..29, so at most 29
// corrections are made and the 30th estimate is returned untested.
inline constexpr index_t kMaxEvaluations = 30;

}  // namespace sorvenat
