#include "guard/close_poles.h"

#include <atomic>
#include <cmath>
#include <cstddef>

#include "driver/parallel_for.h"

namespace sorvenat::guard {

FoldedPoles fold_close_poles(const double* d, const std::vector<index_t>& kept,
                             const std::vector<double>& weights, double gap) {
  FoldedPoles folded;
  folded.kept.reserve(kept.size());
  folded.weights.reserve(kept.size());
  // The first pole of the run being folded: a run spans at most `gap`, so
  // that its rotations together move A by at most that. (Measured from the
  // last pole kept instead, a chain of n poles one gap apart folded into
  // one, and moved the largest eigenvalue by sqrt(n)/4 eps ||A||.)
  index_t run_start = 0;
  for (std::size_t r = 0; r < kept.size(); ++r) {
    const index_t k = kept[r];
    if (!folded.kept.empty() && d[k] - d[run_start] <= gap) {
      const index_t j = folded.kept.back();
      const double uj = folded.weights.back();
      const double uk = weights[r];
      // The weights have at most unit size here, so the squares neither
      // overflow nor, for weights that survived deflation, underflow.
      const double radius = std::sqrt(uj * uj + uk * uk);
      folded.rotations.push_back({j, k, uk / radius, uj / radius});
      folded.kept.back() = k;
      folded.weights.back() = radius;
      continue;
    }
    run_start = k;
    folded.kept.push_back(k);
    folded.weights.push_back(weights[r]);
  }
  return folded;
}

namespace {

// Columns handed out to a thread at a time.
constexpr index_t kColumnsPerTask = 16;

// One column's rotations, last one first.
void unrotate_column(const std::vector<PoleRotation>& rotations, double* x) {
  for (std::size_t t = rotations.size(); t-- > 0;) {
    const PoleRotation& g = rotations[t];
    const double xj = x[g.j];
    const double xk = x[g.k];
    x[g.j] = g.c * xj + g.s * xk;
    x[g.k] = g.c * xk - g.s * xj;
  }
}

}  // namespace

void unrotate_vectors(int threads, index_t n, const std::vector<PoleRotation>& rotations,
                      double* q) {
  if (rotations.empty() || n == 0) return;
  // Column by column, each column's rotations in reverse order: the same
  // operations on every element as rotation by rotation, but one column
  // (n doubles) stays in cache while all its rotations pass, where a walk
  // across all columns per rotation took two cache misses per column, n^2
  // in all when most poles fold. The columns are independent.
  const index_t tasks = (n + kColumnsPerTask - 1) / kColumnsPerTask;
  std::atomic<index_t> next{0};
  parallel_for(threads < tasks ? threads : static_cast<int>(tasks), [&](int) {
    for (index_t t = next.fetch_add(1); t < tasks; t = next.fetch_add(1)) {
      const index_t end = (t + 1) * kColumnsPerTask < n ? (t + 1) * kColumnsPerTask : n;
      for (index_t column = t * kColumnsPerTask; column < end; ++column) {
        unrotate_column(rotations, q + static_cast<std::ptrdiff_t>(column) * n);
      }
    }
  });
}

}  // namespace sorvenat::guard
