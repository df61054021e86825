// The part of U0's orthonormality that is cheap to check: the length of
// every column, O(n^2) (as much as z = U0'v costs; the orthogonality would
// cost a dense product and is left a precondition).
//
// A column far from unit length is a wrong input (unscaled eigenvectors, a
// matrix that is not a basis at all, entries near the overflow threshold);
// its results would be wrong or overflow. The tolerance, |norm - 1| <=
// 2^-20 (about 1e-6), is far above the rounding of any computed basis
// (n eps at n = 10^6 is 1e-10) and far below a wrong one.
#pragma once

#include "solver/types.h"

namespace sorvenat::update {

inline constexpr double kUnitColumnTolerance = 0x1p-20;

// The first column j (0-based) of u (n-by-n, leading dimension n) whose
// length is not within the tolerance of 1, with that length in norm; -1 when
// every column passes. On `threads` threads.
index_t first_column_off_unit(index_t n, const double* u, int threads, double& norm);

}  // namespace sorvenat::update
