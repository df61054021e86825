/*
 * Finds the stretches of equal poles in one pass, records each as a run, and passes on to the
 * secular equation only those whose weights matter.
 */
#include "accurate/pole_runs.h"

#include "accurate/double_double.h"

namespace sorvenat::accurate {

std::vector<PoleRun> pooled_runs(index_t n, const double* d, const double* z,
                                 double smallest_square, AccurateSecular& secular) {
  std::vector<PoleRun> runs;
  runs.reserve(static_cast<std::size_t>(n));
  secular.pole.reserve(secular.pole.size() + static_cast<std::size_t>(n));
  secular.weight_hi.reserve(secular.weight_hi.size() + static_cast<std::size_t>(n));
  secular.weight_lo.reserve(secular.weight_lo.size() + static_cast<std::size_t>(n));
  for (index_t first = 0; first < n;) {
    // Starting past first makes every run hold at least one row, so the scan advances.
    index_t end = first + 1;
    while (end < n && d[end] == d[first]) ++end;
    DoubleDouble squares;
    bool some_weight = false;
    for (index_t r = first; r < end; ++r) {
      squares = squares + two_product(z[r], z[r]);
      some_weight = some_weight || z[r] != 0.0;
    }
    // With smallest_square 2^-1074, a lone weight of 1e-170 squares to 0, so its run is tiny, not
    // weighted.
    const bool weighted = squares.hi >= smallest_square;
    runs.push_back({first, end - first, weighted, !weighted && some_weight});
    // Other runs append nothing, so an index into secular's arrays is not an index into runs.
    if (weighted) {
      secular.pole.push_back(d[first]);
      secular.weight_hi.push_back(squares.hi);
      secular.weight_lo.push_back(squares.lo);
    }
    first = end;
  }
  return runs;
}

}  // namespace sorvenat::accurate
