#include "svd/basis_product.h"

#include <Eigen/Core>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "driver/parallel_for.h"
#include "update/eigenvector_product.h"
#include "update/projected_weights.h"

namespace sorvenat::svd {
namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor>;
using ConstView = Eigen::Map<const Matrix, Eigen::Unaligned, Eigen::OuterStride<>>;
using View = Eigen::Map<Matrix, Eigen::Unaligned, Eigen::OuterStride<>>;
using update::kDepthChunk;
using update::kRowBlock;
// Wider tiles than update/'s (which has the whole n-by-n Q to share out):
// the columns of a thin SVD's core, r + 1 <= 128, then fit one tile, and
// each block of rows of U is packed once, not once per 64 columns.
constexpr std::size_t kColumnBlock = 128;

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
  const auto height_total = static_cast<std::size_t>(rows);
  const auto width_total = static_cast<std::size_t>(cols);
  const std::size_t row_blocks = (height_total + kRowBlock - 1) / kRowBlock;
  const std::size_t tiles = row_blocks * ((width_total + kColumnBlock - 1) / kColumnBlock);
  std::atomic<std::size_t> next{0};
  const double work = static_cast<double>(rows) * static_cast<double>(depth) * cols;
  parallel_for(threads_for(work, threads), [&](int) {
    for (std::size_t item = next.fetch_add(1); item < tiles; item = next.fetch_add(1)) {
      const std::size_t row = (item % row_blocks) * kRowBlock;
      const auto height =
          static_cast<Eigen::Index>(std::min<std::size_t>(kRowBlock, height_total - row));
      const std::size_t first = (item / row_blocks) * kColumnBlock;
      const auto width =
          static_cast<Eigen::Index>(std::min<std::size_t>(kColumnBlock, width_total - first));
      View tile(out + first * static_cast<std::size_t>(ld_out) + row, height, width,
                Eigen::OuterStride<>(ld_out));
      if (depth == 0) tile.setZero();
      for (index_t chunk = 0; chunk < depth; chunk += kDepthChunk) {
        const auto size = static_cast<Eigen::Index>(std::min<index_t>(kDepthChunk, depth - chunk));
        const ConstView left(a + static_cast<std::size_t>(chunk) * lda + row, height, size,
                             Eigen::OuterStride<>(lda));
        const ConstView right(b + first * static_cast<std::size_t>(ldb) + chunk, size, width,
                              Eigen::OuterStride<>(ldb));
        if (chunk == 0) {
          tile.noalias() = left * right;
        } else {
          tile.noalias() += left * right;
        }
      }
      if (extra != nullptr) {
        const Eigen::Map<const Eigen::VectorXd> column(extra + row, height);
        const Eigen::Map<const Eigen::RowVectorXd, Eigen::Unaligned, Eigen::InnerStride<>> weights(
            b + first * static_cast<std::size_t>(ldb) + depth, width, Eigen::InnerStride<>(ldb));
        tile.noalias() += column * weights;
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
