// Poles closer than the matrix can tell apart: a plane rotation deflates
// one of them.
//
// For two poles d_j < d_k with weights u_j, u_k, the rotation G in the (j, k)
// plane with c = u_k/r, s = u_j/r, r = hypot(u_j, u_k), turns the weights into
// (0, r). G diag(d) G' differs from diag(d) by at most d_k - d_j in norm, so
// when that gap is negligible against ||A||, d_j is an eigenvalue with the
// eigenvector c e_j - s e_k, and the rest of the problem keeps d_k with the
// weight r. Runs of close poles are folded one after another into the last
// pole of the run; a run spans at most the tolerance from its first pole,
// so that the rotations of one run move A by at most the tolerance in all
// (each moves it by at most its own gap, and the gaps add up to the span). Needed where the solver
// cannot resolve the gap: the distances to a root between the two poles would be subnormal, and the
// squares of the weights over them overflow.
//
// Cost: O(n) to find and fold the pairs; O(n) per rotation to turn the
// eigenvectors back, O(n^2) at most, column by column on the solver's
// threads.
#pragma once

#include <vector>

#include "solver/types.h"

namespace sorvenat::guard {

// The plane of poles j < k (0-based, of the whole problem); c and s as above.
struct PoleRotation {
  index_t j;
  index_t k;
  double c;
  double s;
};

// The poles that remain, their weights, and the rotations that made them.
struct FoldedPoles {
  std::vector<index_t> kept;            // ascending
  std::vector<double> weights;          // the weight handed to the solver for each kept pole
  std::vector<PoleRotation> rotations;  // in the order they were made
};

// Folds, among the poles `kept` (ascending indices into d) with weights
// `weights`, every pole into the next one while the run they form spans at
// most `gap`.
FoldedPoles fold_close_poles(const double* d, const std::vector<index_t>& kept,
                             const std::vector<double>& weights, double gap);

// Turns the eigenvectors (n-by-n, leading dimension n, rows in the rotated
// coordinates) back to those of the given problem: the rotations' inverses,
// last one first, the columns shared out over at most `threads` threads.
void unrotate_vectors(int threads, index_t n, const std::vector<PoleRotation>& rotations,
                      double* q);

}  // namespace sorvenat::guard
