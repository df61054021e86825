// Poles closer than the matrix can tell apart: a plane rotation turns one
// weight of the pair to 0, so that its pole deflates, and moves A by at most
// the gap. The solver cannot resolve such gaps (subnormal distances, squares
// that overflow). See docs/numerics.md, "Close poles".
#pragma once

#include <vector>

#include "solver/types.h"

namespace sorvenat::guard {

// The plane of poles j < k (0-based, of the whole problem), with weights
// u_j, u_k: c = u_k/r, s = u_j/r, r = hypot(u_j, u_k).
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
