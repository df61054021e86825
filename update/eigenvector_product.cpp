#include "update/eigenvector_product.h"

#include <Eigen/Core>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "driver/parallel_for.h"

namespace sorvenat::update {
namespace {

using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor>;
using ConstView = Eigen::Map<const Matrix, Eigen::Unaligned, Eigen::OuterStride<>>;
using View = Eigen::Map<Matrix, Eigen::Unaligned, Eigen::OuterStride<>>;

// The columns of q by kind, and the rows the dense ones use.
struct Split {
  std::vector<index_t> sparse;  // columns with at most kSparseColumn non-zeros
  std::vector<index_t> dense;   // C
  std::vector<index_t> rows;    // R, ascending
};

// One pass over q on the threads: the non-zeros of each column, then the
// rows the dense columns use, a block of rows at a time.
Split split_columns(std::size_t n, const double* q, int threads) {
  std::vector<std::size_t> nonzeros(n);
  std::atomic<std::size_t> next{0};
  parallel_for(threads, [&](int) {
    for (std::size_t j = next.fetch_add(16); j < n; j = next.fetch_add(16)) {
      for (std::size_t c = j; c < std::min(j + 16, n); ++c) {
        const double* column = q + c * n;
        nonzeros[c] = static_cast<std::size_t>(
            std::count_if(column, column + n, [](double x) { return x != 0.0; }));
      }
    }
  });
  Split split;
  for (std::size_t j = 0; j < n; ++j) {
    (nonzeros[j] <= kSparseColumn ? split.sparse : split.dense).push_back(static_cast<index_t>(j));
  }
  std::vector<char> used(n, 0);
  constexpr std::size_t kRows = 1024;
  next = 0;
  parallel_for(split.dense.empty() ? 1 : threads, [&](int) {
    for (std::size_t first = next.fetch_add(kRows); first < n; first = next.fetch_add(kRows)) {
      const std::size_t last = std::min(first + kRows, n);
      for (const index_t j : split.dense) {
        const double* column = q + static_cast<std::size_t>(j) * n;
        for (std::size_t i = first; i < last; ++i) used[i] |= static_cast<char>(column[i] != 0.0);
      }
    }
  });
  for (std::size_t i = 0; i < n; ++i) {
    if (used[i] != 0) split.rows.push_back(static_cast<index_t>(i));
  }
  return split;
}

// u_j = sum over the non-zero q_rj, r ascending, of q_rj * u0_r.
void sparse_column(std::size_t n, const double* u0, const double* q_column, double* u_column) {
  bool first = true;
  for (std::size_t r = 0; r < n; ++r) {
    const double weight = q_column[r];
    if (weight == 0.0) continue;
    const double* source = u0 + r * n;
    if (first) {
      for (std::size_t i = 0; i < n; ++i) u_column[i] = weight * source[i];
      first = false;
    } else {
      for (std::size_t i = 0; i < n; ++i) u_column[i] += weight * source[i];
    }
  }
  if (first) std::fill(u_column, u_column + n, 0.0);
}

// out (n-by-cols, leading dimension n) = a (n-by-depth) * b (depth-by-cols),
// the depth in chunks of kDepthChunk added in order.
void chunked_product(const ConstView& a, const ConstView& b, View& out) {
  const Eigen::Index depth = a.cols();
  if (depth == 0) {
    out.setZero();
    return;
  }
  for (Eigen::Index first = 0; first < depth; first += kDepthChunk) {
    const Eigen::Index size = std::min<Eigen::Index>(kDepthChunk, depth - first);
    if (first == 0) {
      out.noalias() = a.middleCols(first, size) * b.middleRows(first, size);
    } else {
      out.noalias() += a.middleCols(first, size) * b.middleRows(first, size);
    }
  }
}

}  // namespace

ProductShape eigenvector_product(index_t n, const double* u0, const double* q, double* u,
                                 int threads) {
  const auto size = static_cast<std::size_t>(n);
  ProductShape shape;
  if (size == 0) return shape;
  const Split split = split_columns(size, q, threads);
  shape.sparse_columns = static_cast<index_t>(split.sparse.size());
  shape.dense_columns = static_cast<index_t>(split.dense.size());
  shape.dense_rows = static_cast<index_t>(split.rows.size());

  // The operands of the dense product, packed: U0(:, R) (u0 itself when R
  // is every row) and Q(R, C) (q itself when nothing was deflated).
  const std::size_t depth = split.rows.size();
  const std::size_t cols = split.dense.size();
  std::vector<double> a_packed(depth == size ? 0 : size * depth);
  for (std::size_t r = 0; r < depth && !a_packed.empty(); ++r) {
    std::copy(u0 + split.rows[r] * size, u0 + (split.rows[r] + 1) * size,
              a_packed.data() + r * size);
  }
  const double* a_data = a_packed.empty() ? u0 : a_packed.data();
  const bool whole = depth == size && cols == size;
  std::vector<double> b_packed(whole ? 0 : depth * cols);
  for (std::size_t c = 0; c < cols && !whole; ++c) {
    const double* column = q + static_cast<std::size_t>(split.dense[c]) * size;
    for (std::size_t r = 0; r < depth; ++r) b_packed[c * depth + r] = column[split.rows[r]];
  }
  const double* b_data = whole ? q : b_packed.data();

  // Work items: the tiles of U(:, C) (kRowBlock rows by kColumnBlock
  // columns), then the sparse columns in groups. A tile's entries are
  // computed from its rows of U0(:, R) and its columns of Q(R, C) alone.
  const std::size_t row_blocks = (size + kRowBlock - 1) / kRowBlock;
  const std::size_t tiles = row_blocks * ((cols + kColumnBlock - 1) / kColumnBlock);
  constexpr std::size_t kSparseGroup = 16;
  const std::size_t groups = (split.sparse.size() + kSparseGroup - 1) / kSparseGroup;
  std::atomic<std::size_t> next{0};
  parallel_for(threads, [&](int) {
    std::vector<double> tile_out;
    for (std::size_t item = next.fetch_add(1); item < tiles + groups; item = next.fetch_add(1)) {
      if (item < tiles) {
        const std::size_t row = (item % row_blocks) * kRowBlock;
        const std::size_t height = std::min<std::size_t>(kRowBlock, size - row);
        const std::size_t first = (item / row_blocks) * kColumnBlock;
        const std::size_t width = std::min<std::size_t>(kColumnBlock, cols - first);
        const ConstView a(a_data + row, static_cast<Eigen::Index>(height),
                          static_cast<Eigen::Index>(depth), Eigen::OuterStride<>(n));
        const ConstView b(b_data + first * depth, static_cast<Eigen::Index>(depth),
                          static_cast<Eigen::Index>(width),
                          Eigen::OuterStride<>(static_cast<Eigen::Index>(depth)));
        // Consecutive columns of C are written in place in u (the same
        // operations: only where the sums are stored differs), others by
        // way of the tile.
        const auto column0 = static_cast<std::size_t>(split.dense[first]);
        const bool consecutive =
            static_cast<std::size_t>(split.dense[first + width - 1]) - column0 == width - 1;
        if (consecutive) {
          View out(u + column0 * size + row, static_cast<Eigen::Index>(height),
                   static_cast<Eigen::Index>(width), Eigen::OuterStride<>(n));
          chunked_product(a, b, out);
          continue;
        }
        tile_out.resize(height * width);
        View out(tile_out.data(), static_cast<Eigen::Index>(height),
                 static_cast<Eigen::Index>(width),
                 Eigen::OuterStride<>(static_cast<Eigen::Index>(height)));
        chunked_product(a, b, out);
        for (std::size_t c = 0; c < width; ++c) {
          std::copy(tile_out.data() + c * height, tile_out.data() + (c + 1) * height,
                    u + static_cast<std::size_t>(split.dense[first + c]) * size + row);
        }
      } else {
        const std::size_t first = (item - tiles) * kSparseGroup;
        const std::size_t last = std::min(first + kSparseGroup, split.sparse.size());
        for (std::size_t s = first; s < last; ++s) {
          const auto j = static_cast<std::size_t>(split.sparse[s]);
          sparse_column(size, u0, q + j * size, u + j * size);
        }
      }
    }
  });
  return shape;
}

}  // namespace sorvenat::update
