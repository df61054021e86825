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

// A tall product (rows several times the depth and the width, as U*Qu of a
// thin SVD) in row tiles, each tile one single-threaded product: the
// shared blocking of driver/matrix_product.h packs a panel of 1536 rows on
// all threads and then shares out its few tiles, two waits per panel and a
// ragged round each, which left a 100000-by-100 U*Qu at a fifth of the
// memory bandwidth. A tile's extra-column term is added while the tile is
// in cache. The sums are those of the shared blocking, bit for bit.
bool tall(index_t rows, index_t depth, index_t cols, int threads) {
  return threads > 1 && rows >= 16 * std::max(depth, cols);
}

index_t tile_rows(index_t rows, int threads) {
  // Four tiles per thread at least (a ragged last round costs less), and a
  // packed tile of at most 512 rows (it stays in the second-level cache).
  const index_t share = rows / (4 * static_cast<index_t>(threads));
  return std::clamp<index_t>(share / 48 * 48, 48, 288);
}

void add_extra(index_t first, index_t last, index_t depth, index_t cols, const double* extra,
               const double* b, index_t ldb, double* out, index_t ld_out) {
  for (index_t c = 0; c < cols; ++c) {
    const double weight = b[static_cast<std::size_t>(c) * ldb + depth];
    double* column = out + static_cast<std::size_t>(c) * ld_out;
    for (index_t i = first; i < last; ++i) column[i] += extra[i] * weight;
  }
}

}  // namespace

void basis_product(index_t rows, index_t depth, index_t cols, const double* a, index_t lda,
                   const double* extra, const double* b, index_t ldb, double* out, index_t ld_out,
                   int threads) {
  if (rows == 0 || cols == 0) return;
  // The product kernels give the same bits on every instruction set, so
  // the widest this processor has is taken.
  const SimdLevel level = widest_simd_level();
  const ConstMatrixView factor{b, depth, cols, ldb};
  if (tall(rows, depth, cols, threads)) {
    const index_t step = tile_rows(rows, threads);
    std::atomic<index_t> next{0};
    parallel_for(threads, [&](int) {
      for (index_t first = next.fetch_add(step); first < rows; first = next.fetch_add(step)) {
        const index_t count = std::min(step, rows - first);
        multiply(ConstMatrixView{a + first, count, depth, lda}, factor,
                 MatrixView{out + first, count, cols, ld_out}, 1, level);
        if (extra != nullptr)
          add_extra(first, first + count, depth, cols, extra, b, ldb, out, ld_out);
      }
    });
    return;
  }
  multiply(ConstMatrixView{a, rows, depth, lda}, factor, MatrixView{out, rows, cols, ld_out},
           threads, level);
  if (extra == nullptr) return;
  // The extra column's term, a block of rows at a time on the threads (each
  // entry one multiply and one add after the product's sum).
  constexpr index_t kRows = 1024;
  std::atomic<index_t> next{0};
  const double work = static_cast<double>(rows) * cols;
  parallel_for(threads_for(work, threads), [&](int) {
    for (index_t first = next.fetch_add(kRows); first < rows; first = next.fetch_add(kRows)) {
      add_extra(first, std::min(first + kRows, rows), depth, cols, extra, b, ldb, out, ld_out);
    }
  });
}

void transposed_product(index_t rows, index_t cols, const double* a, index_t lda, const double* x,
                        double* y, int threads) {
  std::atomic<index_t> next{0};
  const double work = static_cast<double>(rows) * cols;
  parallel_for(threads_for(work, threads), [&](int) {
    // One column per item: a tall thin a has too few columns for blocks
    // of them to share out evenly.
    for (index_t c = next.fetch_add(1); c < cols; c = next.fetch_add(1)) {
      y[c] = update::column_dot(static_cast<std::size_t>(rows),
                                a + static_cast<std::size_t>(c) * lda, x);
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
  // Blocks of at most 512 rows (x's block stays in the first-level cache),
  // four per thread at least: 512-row blocks left a 2000-row U to 4 threads.
  const double work = static_cast<double>(rows) * cols;
  const int used = threads_for(work, threads);
  const index_t share = rows / (4 * static_cast<index_t>(used));
  const index_t block = std::clamp<index_t>((share + 15) / 16 * 16, 16, 512);
  std::atomic<index_t> next{0};
  parallel_for(used, [&](int) {
    for (index_t first = next.fetch_add(block); first < rows; first = next.fetch_add(block)) {
      const index_t last = std::min(first + block, rows);
      for (index_t c = 0; c < cols; ++c) {
        const double* column = a + static_cast<std::size_t>(c) * lda;
        const double yc = y[c];
        for (index_t i = first; i < last; ++i) x[i] -= column[i] * yc;
      }
    }
  });
}

}  // namespace sorvenat::svd
