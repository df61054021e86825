/*
 * Each entry of z comes from one call of column_dot over whole columns, and the threads only share
 * out the columns of u, so the split decides who computes an entry, not how.
 */
#include "update/projected_weights.h"

#include <atomic>

#include "driver/parallel_for.h"

namespace sorvenat::update {

double column_dot(std::size_t n, const double* x, const double* y) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += x[i] * y[i];
    s1 += x[i + 1] * y[i + 1];
    s2 += x[i + 2] * y[i + 2];
    s3 += x[i + 3] * y[i + 3];
  }
  // The order of these additions fixes the rounding: for n = 6 each lane holds one product, the
  // pairs are added, then products 4 and 5 join singly.
  double sum = (s0 + s1) + (s2 + s3);
  for (; i < n; ++i) sum += x[i] * y[i];
  return sum;
}

void projected_weights(index_t n, index_t k, const double* u, const double* v, double* z,
                       int threads) {
  const auto rows = static_cast<std::size_t>(n);
  const auto terms = static_cast<std::size_t>(k);
  if (rows == 0 || terms == 0) return;
  // Blocks of 16 columns of u: few enough atomic steps, small enough shares.
  constexpr std::size_t kBlock = 16;
  std::atomic<std::size_t> next{0};
  parallel_for(threads, [&](int) {
    for (std::size_t first = next.fetch_add(kBlock); first < rows; first = next.fetch_add(kBlock)) {
      // With rows = 40 the blocks start at 0, 16 and 32, and the last stops at 40.
      const std::size_t last = first + kBlock < rows ? first + kBlock : rows;
      for (std::size_t j = first; j < last; ++j) {
        for (std::size_t c = 0; c < terms; ++c) {
          z[c * rows + j] = column_dot(rows, u + j * rows, v + c * rows);
        }
      }
    }
  });
}

}  // namespace sorvenat::update
