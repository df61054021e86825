#include "update/unit_columns.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

#include "driver/parallel_for.h"
#include "update/projected_weights.h"

namespace sorvenat::update {

index_t first_column_off_unit(index_t n, const double* u, int threads, double& norm) {
  const auto size = static_cast<std::size_t>(n);
  // ||u_j||^2 from the dot product; a column whose square overflows comes
  // out Inf and fails, one whose square underflows comes out 0 and fails.
  std::vector<double> squares(size);
  std::atomic<std::size_t> next{0};
  parallel_for(threads, [&](int) {
    for (std::size_t j = next.fetch_add(16); j < size; j = next.fetch_add(16)) {
      for (std::size_t c = j; c < j + 16 && c < size; ++c) {
        squares[c] = column_dot(size, u + c * size, u + c * size);
      }
    }
  });
  for (std::size_t j = 0; j < size; ++j) {
    norm = std::sqrt(squares[j]);
    if (!(std::fabs(norm - 1.0) <= kUnitColumnTolerance)) return static_cast<index_t>(j);
  }
  return -1;
}

}  // namespace sorvenat::update
