// The SVD of the small core that an appended or a removed column leaves.
//
// The core has r + 1 "weight" slots: slot j < r has the pole s_j, slot r
// (the extra slot) the pole 0, and w holds one weight per slot. Its
// singular values are the roots of rhoinv + sum_j w_j^2 / (d_j^2 - sigma^2)
// (svd/singular_roots.h), and its triplets pair a vector over the weight
// slots with one over the "partner" slots:
//   appended column (rhoinv = 1): K = [diag(s) p; 0 rho], weight side the
//     rows (U's columns and the new direction q), partner side the columns
//     (V's columns and the new column e): r + 1 partner slots;
//   removed column (rhoinv = 0): the weight side is V's columns and the
//     direction nu of e_j outside V, the partner side U's columns: r.
// For root sigma_i the weight vector is c_j = w_j / (d_j^2 - sigma_i^2) and
// the partner vector (d_j c_j for j < r, -rhoinv on the extra partner slot),
// each normalised, with the weights recomputed from the roots.
//
// Deflation before the roots (docs/numerics.md): weights below the
// tolerance are set to 0 (slot j then gives sigma = d_j with unit vectors),
// and poles within the tolerance of each other are rotated into one
// weight (both sides, or the weight side alone where one of them is the
// extra slot at 0); the rotations are recorded and applied to the vectors.
#pragma once

#include <span>
#include <vector>

#include "solver/types.h"
#include "svd/uninitialized_values.h"

namespace sorvenat::svd {

struct CoreProblem {
  std::span<const double> s;  // r poles >= 0, any order
  std::span<const double> w;  // r + 1 weights, w[r] on the extra slot
  bool appended = true;       // rhoinv = 1 (appended) or 0 (removed)
  bool extra_exists = true;   // the extra weight direction is a real one
  double weight_scale = 0.0;  // the weights' tolerance is 8 eps weight_scale
  double pole_scale = 0.0;    // the poles' tolerance is 8 eps pole_scale
};

struct CoreSvd {
  index_t count = 0;
  std::vector<double> sigma;  // count, descending
  Values weight;              // (r + 1)-by-count
  Values partner;             // (r + appended)-by-count
};

// The triplets the core has (r + 1 appended, r removed, one fewer when the
// extra direction does not exist), the `keep` largest of them (keep <= 0:
// all). On `threads` threads. May throw std::bad_alloc.
CoreSvd core_svd(const CoreProblem& problem, index_t keep, int threads);

}  // namespace sorvenat::svd
