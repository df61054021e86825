#include "update/eigenvector_product.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <vector>

#include "driver/matrix_product.h"
#include "driver/parallel_for.h"

namespace sorvenat::update {
namespace {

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
  // A few blocks per thread (one block alone would leave this pass, a read
  // of all of q, to one thread), of whole cache lines of `used`.
  const std::size_t per_block = (n + 4 * static_cast<std::size_t>(threads) - 1) /
                                (4 * static_cast<std::size_t>(std::max(threads, 1)));
  const std::size_t rows = std::max<std::size_t>(64, (per_block + 63) / 64 * 64);
  next = 0;
  parallel_for(split.dense.empty() ? 1 : threads, [&](int) {
    for (std::size_t first = next.fetch_add(rows); first < n; first = next.fetch_add(rows)) {
      const std::size_t last = std::min(first + rows, n);
      // Done with the block once every row is used: with nothing deflated,
      // after the first dense column.
      std::size_t unused = last - first;
      for (std::size_t c = 0; c < split.dense.size() && unused > 0; ++c) {
        const double* column = q + static_cast<std::size_t>(split.dense[c]) * n;
        for (std::size_t i = first; i < last; ++i) {
          if (used[i] == 0 && column[i] != 0.0) {
            used[i] = 1;
            --unused;
          }
        }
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

}  // namespace

ProductShape eigenvector_product(index_t n, const double* u0, const double* q, double* u,
                                 int threads, SimdLevel level) {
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

  // The dense product, straight into u when the columns of C are
  // consecutive (nothing deflated, say), else into a block of its own whose
  // columns are then put in place.
  const bool consecutive =
      cols > 0 && static_cast<std::size_t>(split.dense.back() - split.dense.front()) == cols - 1;
  std::vector<double> dense_out(consecutive ? 0 : size * cols);
  double* product =
      consecutive ? u + static_cast<std::size_t>(split.dense.front()) * size : dense_out.data();
  const auto depth_index = static_cast<index_t>(depth);
  const auto cols_index = static_cast<index_t>(cols);
  if (cols > 0) {
    multiply(ConstMatrixView{a_data, n, depth_index, n},
             ConstMatrixView{b_data, depth_index, cols_index, std::max<index_t>(depth_index, 1)},
             MatrixView{product, n, cols_index, n}, threads, level);
  }

  // Then the sparse columns in groups, and the dense block's columns
  // moved to their places.
  constexpr std::size_t kGroup = 16;
  const std::size_t groups = (split.sparse.size() + kGroup - 1) / kGroup;
  const std::size_t moves = consecutive ? 0 : (cols + kGroup - 1) / kGroup;
  std::atomic<std::size_t> next{0};
  parallel_for(groups + moves == 0 ? 1 : threads, [&](int) {
    for (std::size_t item = next.fetch_add(1); item < groups + moves; item = next.fetch_add(1)) {
      const bool sparse = item < groups;
      const std::size_t first = (sparse ? item : item - groups) * kGroup;
      const std::size_t last = std::min(first + kGroup, sparse ? split.sparse.size() : cols);
      for (std::size_t s = first; s < last; ++s) {
        if (sparse) {
          const auto j = static_cast<std::size_t>(split.sparse[s]);
          sparse_column(size, u0, q + j * size, u + j * size);
        } else {
          std::copy(dense_out.data() + s * size, dense_out.data() + (s + 1) * size,
                    u + static_cast<std::size_t>(split.dense[s]) * size);
        }
      }
    }
  });
  return shape;
}

}  // namespace sorvenat::update
