// The blocking of C = A*B. Each task takes a tile of C (a block of rows by
// a block of columns) and sweeps the depth in chunks of kDepthChunk: it
// packs the chunk's columns of its A rows into strips of the kernel's
// height, then runs the kernel over every (A strip, B strip) pair, the B
// strip (the chunk's rows of the kernel's width of B columns, read in place:
// packing B across its columns cost a quarter of the time in cache misses)
// innermost so that it stays in the level-1 cache while the A block (at most
// kTileRows x kDepthChunk, 384 KiB) is read from level 2. Every later chunk
// adds to the sums the earlier ones stored, so each entry still takes its
// terms in ascending order: the blocking only decides when a sum is stored
// and read back, never how it is grouped, and the tiles may be cut for the
// threads at will.
#include "driver/matrix_product.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "driver/parallel_for.h"
#include "simd/product_kernels.h"

namespace sorvenat {
namespace {

constexpr std::size_t kDepthChunk = 256;
constexpr std::size_t kTileRows = 192;
// Columns per tile: enough tiles for every thread to take several (a
// ragged last round costs less), never fewer than kMinTileCols.
constexpr std::size_t kTilesPerThread = 4;
constexpr std::size_t kMinTileCols = 48;
constexpr std::size_t kMaxTileCols = 768;

std::size_t round_up(std::size_t x, std::size_t step) {
  return (x + step - 1) / step * step;
}

// Zeroed storage aligned to a cache line, for the packed strips.
class PackBuffer {
 public:
  explicit PackBuffer(std::size_t count)
      : storage_(new double[count + 8]()),
        data_(reinterpret_cast<double*>(
            round_up(reinterpret_cast<std::uintptr_t>(storage_.get()), 64))) {}
  double* data() const { return data_; }

 private:
  std::unique_ptr<double[]> storage_;
  double* data_;
};

struct Tile {
  std::size_t row, rows, col, cols;
};

// Rows [t.row, t.row + t.rows) of A's columns [first, first + depth), as
// strips of `height` rows, column by column; rows past the tile are zero.
void pack_a(const ConstMatrixView& a, const Tile& t, std::size_t first, std::size_t depth,
            std::size_t height, double* out) {
  const auto stride = static_cast<std::size_t>(a.stride);
  for (std::size_t strip = 0; strip < t.rows; strip += height) {
    const std::size_t live = std::min(height, t.rows - strip);
    for (std::size_t p = 0; p < depth; ++p) {
      const double* source = a.data + (first + p) * stride + t.row + strip;
      std::copy(source, source + live, out);
      std::fill(out + live, out + height, 0.0);
      out += height;
    }
  }
}

// One tile of C over the whole depth.
void multiply_tile(const ProductKernels& kernel, const ConstMatrixView& a, const ConstMatrixView& b,
                   const MatrixView& c, const Tile& t, double* a_pack) {
  const auto height = static_cast<std::size_t>(kernel.rows);
  const auto width = static_cast<std::size_t>(kernel.cols);
  const auto ldb = static_cast<std::size_t>(b.stride);
  const auto ldc = static_cast<std::size_t>(c.stride);
  const auto depth = static_cast<std::size_t>(a.cols);
  // An edge strip's sums pass through `edge`, a whole strip, and only its
  // live part is copied to and from C; the columns of B past the tile are
  // zero in `b_edge`.
  double edge[64 * 16] = {};
  double b_edge[kDepthChunk * 16] = {};
  for (std::size_t first = 0; first < depth || first == 0; first += kDepthChunk) {
    const std::size_t chunk = std::min(kDepthChunk, depth - first);
    const auto chunk_depth = static_cast<index_t>(chunk);
    const bool accumulate = first > 0;
    pack_a(a, t, first, chunk, height, a_pack);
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
      for (std::size_t is = 0; is < t.rows; is += height) {
        const double* a_strip = a_pack + is * chunk;
        const std::size_t live_rows = std::min(height, t.rows - is);
        double* target = c.data + (t.col + js) * ldc + t.row + is;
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

}  // namespace

void multiply(ConstMatrixView a, ConstMatrixView b, MatrixView c, int threads, SimdLevel level) {
  if (a.cols != b.rows || c.rows != a.rows || c.cols != b.cols || a.rows < 0 || b.cols < 0 ||
      a.cols < 0 || a.stride < std::max<index_t>(1, a.rows) ||
      b.stride < std::max<index_t>(1, b.rows) || c.stride < std::max<index_t>(1, c.rows)) {
    throw std::invalid_argument("multiply: the shapes of a, b and c do not fit");
  }
  const auto rows = static_cast<std::size_t>(c.rows);
  const auto cols = static_cast<std::size_t>(c.cols);
  if (rows == 0 || cols == 0) return;
  const ProductKernels& kernel = product_kernels(level);
  const auto height = static_cast<std::size_t>(kernel.rows);
  const auto width = static_cast<std::size_t>(kernel.cols);

  const std::size_t row_blocks = (rows + kTileRows - 1) / kTileRows;
  const std::size_t wanted = kTilesPerThread * static_cast<std::size_t>(std::max(threads, 1));
  const std::size_t col_blocks = std::max<std::size_t>(1, (wanted + row_blocks - 1) / row_blocks);
  const std::size_t tile_cols =
      round_up(std::clamp((cols + col_blocks - 1) / col_blocks, kMinTileCols, kMaxTileCols), width);
  const std::size_t col_tiles = (cols + tile_cols - 1) / tile_cols;
  const std::size_t tiles = row_blocks * col_tiles;
  const int tasks = static_cast<int>(std::min<std::size_t>(tiles, std::max(threads, 1)));

  const std::size_t chunk = std::min<std::size_t>(kDepthChunk, std::max<index_t>(a.cols, 1));
  std::atomic<std::size_t> next{0};
  parallel_for(tasks, [&](int) {
    PackBuffer a_pack(round_up(kTileRows, height) * chunk);
    for (std::size_t item = next.fetch_add(1); item < tiles; item = next.fetch_add(1)) {
      Tile t;
      t.row = (item % row_blocks) * kTileRows;
      t.rows = std::min(kTileRows, rows - t.row);
      t.col = (item / row_blocks) * tile_cols;
      t.cols = std::min(tile_cols, cols - t.col);
      multiply_tile(kernel, a, b, c, t, a_pack.data());
    }
  });
}

}  // namespace sorvenat
