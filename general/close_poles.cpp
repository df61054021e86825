/*
 * Folds runs of close poles into one pole each by rotations that gather their weight there, and
 * later undoes the recorded rotations on the rows of q.
 */
#include "close_poles.h"

#include <cmath>
#include <cstddef>

namespace sorvenat::general {

FoldedPoles fold_close_poles(const double* d, const std::vector<index_t>& kept,
                             const std::vector<double>& weights, double gap) {
  FoldedPoles folded;
  folded.kept.reserve(kept.size());
  folded.weights.reserve(kept.size());
  for (std::size_t r = 0; r < kept.size(); ++r) {
    const index_t k = kept[r];
    if (!folded.kept.empty() && d[k] - d[folded.kept.back()] <= gap) {
      const index_t j = folded.kept.back();
      const double uj = folded.weights.back();
      const double uk = weights[r];
      // The weights have at most unit size here, so the squares neither
      // overflow nor, for weights that survived deflation, underflow.
      const double radius = std::sqrt(uj * uj + uk * uk);
      // Weights 0.6 and 0.8 give radius 1, c = 0.8 and s = 0.6, which turns (0.6, 0.8) into (0,
      // 1).
      folded.rotations.push_back({j, k, uk / radius, uj / radius});
      // The next pole is measured against k, so poles 0, 1, 2 with gap 1 all fold into the last.
      folded.kept.back() = k;
      folded.weights.back() = radius;
      continue;
    }
    folded.kept.push_back(k);
    folded.weights.push_back(weights[r]);
  }
  return folded;
}

void unrotate_vectors(index_t n, const std::vector<PoleRotation>& rotations, double* q) {
  // Last rotation first, since the k of one can be the j of the next.
  for (std::size_t t = rotations.size(); t-- > 0;) {
    const PoleRotation& g = rotations[t];
    for (index_t column = 0; column < n; ++column) {
      double* x = q + static_cast<std::ptrdiff_t>(column) * n;
      const double xj = x[g.j];
      const double xk = x[g.k];
      x[g.j] = g.c * xj + g.s * xk;
      x[g.k] = g.c * xk - g.s * xj;
    }
  }
}

}  // namespace sorvenat::general
