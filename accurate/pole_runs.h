// The runs of equal poles of diag(d) + rho*z*z' or of the arrowhead, d
// ascending: each run pooled into one pole of the secular equation with the
// exact double-double sum of its weights' squares, where that sum holds.
#pragma once

#include <vector>

#include "accurate/accurate_roots.h"
#include "solver/types.h"

namespace sorvenat::accurate {

// Rows first .. first + count - 1 of d, all equal.
struct PoleRun {
  index_t first;
  index_t count;
  bool weighted;  // the squares of its weights sum to smallest_square or more: one pole kept
  bool tiny;      // not weighted, though some weight is non-zero
};

// The runs of d(0..n) (ascending) in order; every weighted run's pole and
// summed squares appended to secular's pole, weight_hi and weight_lo.
std::vector<PoleRun> pooled_runs(index_t n, const double* d, const double* z,
                                 double smallest_square, AccurateSecular& secular);

}  // namespace sorvenat::accurate
