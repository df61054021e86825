// The largest root of the secular equation, order n >= 3.
#pragma once

#include "solver/bracket_search.h"
#include "solver/types.h"

namespace sorvenat {

// Where the iteration stopped: the last estimate tau (lambda_n = d_n + tau),
// its bracket, and whether the stopping test held there.
struct LargestRootEnd {
  Bracket bracket;
  bool converged;
};

// lambda_n = d_n + tau with 0 < tau <= rho. Writes delta(1..n) = d_j - lambda_n
// (held relative to d_n) and `lam`. Requires f(d_n + rho) >= 0, which holds
// whenever sum z_j^2 <= 1; a root beyond d_n + rho is returned below itself.
// The last estimate is written whether or not the test held.
LargestRootEnd largest_root(index_t n, const double* d, const double* z, double* delta, double rho,
                            double rhoinv, double* lam);

// After largest_root: when its test did not hold, continues inside the
// interval (0, rho * sum z_j^2], from the iteration's bracket where its ends
// check out, until the test holds, and rewrites delta (now d_j - d_n - tau, formed from d) and
// `lam`; end.bracket.tau becomes the root's offset. Returns false, with
// lam = NaN, only when f is NaN.
bool finish_largest_root(index_t n, const double* d, const double* z, double* delta, double rho,
                         double rhoinv, LargestRootEnd& end, double* lam);

// The largest root to the last bits that its evaluation of f resolves: its
// stopping test allows an error of order n eps (|S|, the sum of the partial
// sums of psi, bounds the rounding of f in the worst case, and grows with
// n: 150 eps (max|d| + rho) seen at n = 1000), where the rounding actually
// made is of order sqrt(n) eps. The search continues from `origin` (n >= 3,
// z and rho as for eigen_update) until f changes sign between adjacent
// doubles. Writes delta at the new root, origin.tau and `lam`; leaves them
// as they were when f is NaN. O(n) per evaluation, a few dozen at most.
void tighten_largest_root(index_t n, const double* d, const double* z, double rho, double* delta,
                          RootOrigin& origin, double* lam);

}  // namespace sorvenat
