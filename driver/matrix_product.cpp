// The blocking of C = A*B: row panels, A packed into the kernel's strips
// chunk by chunk of the depth, tiles shared out over the threads. The
// blocking decides only when a sum is stored, never how it is grouped, so
// every entry keeps its ascending order. See docs/development.md, "The
// product's blocking".
#include "driver/matrix_product.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "driver/parallel_for.h"
#include "simd/product_kernels.h"

namespace sorvenat {
namespace {

constexpr std::size_t kDepthChunk = 256;
constexpr std::size_t kTileRows = 192;
// Rows per panel: the packed panel (kPanelRows x depth) is the product's
// only storage, 94 MiB at a depth of 8000.
constexpr std::size_t kPanelRows = 8 * kTileRows;
// Columns per tile: enough tiles for every thread to take several (a
// ragged last round costs less), within [kMinTileCols, kMaxTileCols].
constexpr std::size_t kTilesPerThread = 8;
constexpr std::size_t kMinTileCols = 48;
constexpr std::size_t kMaxTileCols = 384;

std::size_t round_up(std::size_t x, std::size_t step) {
  return (x + step - 1) / step * step;
}

// Storage aligned to a cache line, for the packed strips. Not zeroed: the
// packing writes every entry a kernel reads, the padding rows too, and
// zeroing it first took a fifth of the product's time at n = 1500 on 15
// threads (one thread writing 18 MB while the others wait).
class PackBuffer {
 public:
  explicit PackBuffer(std::size_t count)
      : storage_(new double[count + 8]),
        data_(reinterpret_cast<double*>(
            round_up(reinterpret_cast<std::uintptr_t>(storage_.get()), 64))) {}
  double* data() const { return data_; }

 private:
  std::unique_ptr<double[]> storage_;
  double* data_;
};

// A's rows [row, row + rows) packed: chunk c (columns [c * kDepthChunk,
// ...)) starts at c * kDepthChunk * padded_rows, and in it strip s (rows
// [s * height, ...)) at s * height * (the chunk's depth).
struct PackedPanel {
  double* data;
  std::size_t row, rows, padded_rows, height;

  const double* strip(std::size_t first, std::size_t chunk, std::size_t strip_row) const {
    return data + first * padded_rows + strip_row * chunk;
  }
};

// One strip's chunk: `height` rows from strip_row, columns [first, first +
// chunk), column by column; rows past the panel are zero.
void pack_strip(const ConstMatrixView& a, const PackedPanel& panel, std::size_t first,
                std::size_t chunk, std::size_t strip_row) {
  const auto stride = static_cast<std::size_t>(a.stride);
  const std::size_t live = std::min(panel.height, panel.rows - strip_row);
  double* out = const_cast<double*>(panel.strip(first, chunk, strip_row));
  for (std::size_t p = 0; p < chunk; ++p) {
    const double* source = a.data + (first + p) * stride + panel.row + strip_row;
    std::copy(source, source + live, out);
    std::fill(out + live, out + panel.height, 0.0);
    out += panel.height;
  }
}

struct Tile {
  std::size_t row, rows, col, cols;  // row: within the panel
};

// One tile of C over the whole depth.
void multiply_tile(const ProductKernels& kernel, const PackedPanel& panel, const ConstMatrixView& b,
                   const MatrixView& c, const Tile& t) {
  const auto height = static_cast<std::size_t>(kernel.rows);
  const auto width = static_cast<std::size_t>(kernel.cols);
  const auto ldb = static_cast<std::size_t>(b.stride);
  const auto ldc = static_cast<std::size_t>(c.stride);
  const auto depth = static_cast<std::size_t>(b.rows);
  // An edge strip's sums pass through `edge`, a whole strip, and only its
  // live part is copied to and from C; the columns of B past the tile are
  // zero in `b_edge`.
  double edge[64 * 16] = {};
  double b_edge[kDepthChunk * 16] = {};
  for (std::size_t first = 0; first < depth || first == 0; first += kDepthChunk) {
    const std::size_t chunk = std::min(kDepthChunk, depth - first);
    const auto chunk_depth = static_cast<index_t>(chunk);
    const bool accumulate = first > 0;
    for (std::size_t js = 0; js < t.cols; js += width) {
      const std::size_t live_cols = std::min(width, t.cols - js);
      const double* b_strip = b.data + (t.col + js) * ldb + first;
      auto b_stride = static_cast<index_t>(ldb);
      if (live_cols < width) {
        for (std::size_t j = 0; j < live_cols; ++j) {
          std::copy(b_strip + j * ldb, b_strip + j * ldb + chunk, b_edge + j * chunk);
        }
        b_strip = b_edge;
        b_stride = std::max<index_t>(chunk_depth, 1);
      }
      for (std::size_t is = t.row; is < t.row + t.rows; is += height) {
        const double* a_strip = panel.strip(first, chunk, is);
        const std::size_t live_rows = std::min(height, t.row + t.rows - is);
        double* target = c.data + (t.col + js) * ldc + panel.row + is;
        if (live_rows == height && live_cols == width) {
          kernel.multiply_strip(chunk_depth, a_strip, b_strip, b_stride, target,
                                static_cast<index_t>(ldc), accumulate);
          continue;
        }
        for (std::size_t j = 0; j < live_cols && accumulate; ++j) {
          std::copy(target + j * ldc, target + j * ldc + live_rows, edge + j * height);
        }
        kernel.multiply_strip(chunk_depth, a_strip, b_strip, b_stride, edge,
                              static_cast<index_t>(height), accumulate);
        for (std::size_t j = 0; j < live_cols; ++j) {
          std::copy(edge + j * height, edge + j * height + live_rows, target + j * ldc);
        }
      }
    }
    if (depth == 0) break;
  }
}

// Runs job(item) for item = 0 .. items - 1 on up to `threads` threads, each
// taking the next unclaimed item.
template <class Job>
void share_items(std::size_t items, int threads, const Job& job) {
  std::atomic<std::size_t> next{0};
  const int tasks = static_cast<int>(std::min<std::size_t>(items, std::max(threads, 1)));
  parallel_for(tasks, [&](int) {
    for (std::size_t item = next.fetch_add(1); item < items; item = next.fetch_add(1)) job(item);
  });
}

// A tile's time: the kernel calls it makes per chunk of the depth (an edge
// strip costs a whole one).
std::size_t tile_cost(const Tile& t, std::size_t height, std::size_t width) {
  return (t.rows + height - 1) / height * ((t.cols + width - 1) / width);
}

// The tiles of a panel `rows` high, `tile_cols` wide (the last ones cut
// short), the costliest first: taken in that order, the short ones fill
// the threads' last gaps instead of trailing the others (on 15 threads the
// 464-row second panel at n = 2000 ended 9% after its mean, now 1%).
std::vector<Tile> panel_tiles(std::size_t rows, std::size_t cols, std::size_t tile_cols,
                              std::size_t height, std::size_t width) {
  std::vector<Tile> tiles;
  for (std::size_t col = 0; col < cols; col += tile_cols) {
    for (std::size_t row = 0; row < rows; row += kTileRows) {
      tiles.push_back(
          Tile{row, std::min(kTileRows, rows - row), col, std::min(tile_cols, cols - col)});
    }
  }
  std::stable_sort(tiles.begin(), tiles.end(), [&](const Tile& x, const Tile& y) {
    return tile_cost(x, height, width) > tile_cost(y, height, width);
  });
  return tiles;
}

}  // namespace

void multiply(ConstMatrixView a, ConstMatrixView b, MatrixView c, int threads, SimdLevel level) {
  if (a.cols != b.rows || c.rows != a.rows || c.cols != b.cols || a.rows < 0 || b.cols < 0 ||
      a.cols < 0 || a.stride < std::max<index_t>(1, a.rows) ||
      b.stride < std::max<index_t>(1, b.rows) || c.stride < std::max<index_t>(1, c.rows)) {
    throw std::invalid_argument("multiply: the shapes of a, b and c do not fit");
  }
  const auto rows = static_cast<std::size_t>(c.rows);
  const auto cols = static_cast<std::size_t>(c.cols);
  const auto depth = static_cast<std::size_t>(a.cols);
  if (rows == 0 || cols == 0) return;
  const ProductKernels& kernel = product_kernels(level);
  const auto height = static_cast<std::size_t>(kernel.rows);
  const auto width = static_cast<std::size_t>(kernel.cols);
  const std::size_t chunks = std::max<std::size_t>(1, (depth + kDepthChunk - 1) / kDepthChunk);
  PackBuffer storage(round_up(std::min(rows, kPanelRows), height) *
                     std::max<std::size_t>(depth, 1));

  for (std::size_t row = 0; row < rows; row += kPanelRows) {
    const std::size_t panel_rows = std::min(kPanelRows, rows - row);
    const PackedPanel panel{storage.data(), row, panel_rows, round_up(panel_rows, height), height};
    const std::size_t strips = panel.padded_rows / height;
    share_items(strips * chunks, threads, [&](std::size_t item) {
      const std::size_t first = (item / strips) * kDepthChunk;
      pack_strip(a, panel, first, std::min(kDepthChunk, depth - first), (item % strips) * height);
    });

    const std::size_t row_blocks = (panel_rows + kTileRows - 1) / kTileRows;
    const std::size_t wanted = kTilesPerThread * static_cast<std::size_t>(std::max(threads, 1));
    const std::size_t col_blocks = std::max<std::size_t>(1, (wanted + row_blocks - 1) / row_blocks);
    const std::size_t tile_cols = round_up(
        std::clamp((cols + col_blocks - 1) / col_blocks, kMinTileCols, kMaxTileCols), width);
    const std::vector<Tile> tiles = panel_tiles(panel_rows, cols, tile_cols, height, width);
    share_items(tiles.size(), threads,
                [&](std::size_t item) { multiply_tile(kernel, panel, b, c, tiles[item]); });
  }
}

ExecutionPlan product_plan(const CallContext& context, index_t rows, index_t cols, index_t depth) {
  const double pairs = static_cast<double>(rows) * cols * static_cast<double>(depth) / 8.0;
  const double order = std::min(std::sqrt(pairs), 46340.0);
  return plan_for(context, static_cast<index_t>(order));
}

void multiply(const CallContext& context, ConstMatrixView a, ConstMatrixView b, MatrixView c) {
  const ExecutionPlan plan = product_plan(context, a.rows, b.cols, a.cols);
  multiply(a, b, c, plan.threads, plan.simd);
}

}  // namespace sorvenat
