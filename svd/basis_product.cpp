#include "svd/basis_product.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "driver/matrix_product.h"
#include "driver/parallel_for.h"
#include "simd/lane_kernels.h"
#include "update/projected_weights.h"

namespace sorvenat::svd {
namespace {

// Threads worth waking for this many multiply-adds (about 0.1 ms each).
int threads_for(double work, int threads) {
  const double useful = work / 200000.0;
  return useful < 1.0 ? 1 : static_cast<int>(std::min<double>(threads, useful));
}

}  // namespace

void basis_product(index_t rows, index_t depth, index_t cols, const double* a, index_t lda,
                   const double* extra, const double* b, index_t ldb, double* out, index_t ld_out,
                   int threads) {
  if (rows == 0 || cols == 0) return;
  // The product kernels give the same bits on every instruction set, so
  // the widest this processor has is taken.
  multiply(ConstMatrixView{a, rows, depth, lda}, ConstMatrixView{b, depth, cols, ldb},
           MatrixView{out, rows, cols, ld_out}, threads, widest_simd_level());
  if (extra == nullptr) return;
  // The extra column's term, a block of rows at a time on the threads (each
  // entry one multiply and one add after the product's sum).
  constexpr index_t kRows = 1024;
  std::atomic<index_t> next{0};
  const double work = static_cast<double>(rows) * cols;
  parallel_for(threads_for(work, threads), [&](int) {
    for (index_t first = next.fetch_add(kRows); first < rows; first = next.fetch_add(kRows)) {
      const index_t last = std::min(first + kRows, rows);
      for (index_t c = 0; c < cols; ++c) {
        const double weight = b[static_cast<std::size_t>(c) * ldb + depth];
        double* column = out + static_cast<std::size_t>(c) * ld_out;
        for (index_t i = first; i < last; ++i) column[i] += extra[i] * weight;
      }
    }
  });
}

void transposed_product(index_t rows, index_t cols, const double* a, index_t lda, const double* x,
                        double* y, int threads) {
  std::atomic<index_t> next{0};
  const double work = static_cast<double>(rows) * cols;
  parallel_for(threads_for(work, threads), [&](int) {
    for (index_t j = next.fetch_add(8); j < cols; j = next.fetch_add(8)) {
      for (index_t c = j; c < std::min<index_t>(j + 8, cols); ++c) {
        y[c] = update::column_dot(static_cast<std::size_t>(rows),
                                  a + static_cast<std::size_t>(c) * lda, x);
      }
    }
  });
}

double scaled_norm(std::span<const double> x) {
  double scale = 0.0;
  for (const double e : x) scale = std::fmax(scale, std::fabs(e));
  if (scale == 0.0) return 0.0;
  double sum = 0.0;
  for (const double e : x) sum += (e / scale) * (e / scale);
  return scale * std::sqrt(sum);
}

void subtract_product(index_t rows, index_t cols, const double* a, index_t lda, const double* y,
                      double* x, int threads) {
  constexpr index_t kRows = 512;
  std::atomic<index_t> next{0};
  const double work = static_cast<double>(rows) * cols;
  parallel_for(threads_for(work, threads), [&](int) {
    for (index_t first = next.fetch_add(kRows); first < rows; first = next.fetch_add(kRows)) {
      const index_t last = std::min(first + kRows, rows);
      for (index_t c = 0; c < cols; ++c) {
        const double* column = a + static_cast<std::size_t>(c) * lda;
        const double yc = y[c];
        for (index_t i = first; i < last; ++i) x[i] -= column[i] * yc;
      }
    }
  });
}

}  // namespace sorvenat::svd
