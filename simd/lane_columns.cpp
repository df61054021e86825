#include "simd/lane_columns.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define SORVENAT_STREAMING_STORES 1
#endif

namespace sorvenat {

void write_lane_column(index_t n, const double* lanes, int width, int lane, double* column) {
  const auto at = [&](index_t j) { return lanes[static_cast<std::ptrdiff_t>(j) * width + lane]; };
  index_t j = 0;
#if defined(SORVENAT_STREAMING_STORES)
  // Streaming stores of two doubles need 16-byte alignment: a column that
  // starts between two takes its first element with a plain store.
  if (n >= kMinStreamingLength) {
    if (reinterpret_cast<std::uintptr_t>(column) % 16 != 0) {
      column[0] = at(0);
      j = 1;
    }
    for (; j + 2 <= n; j += 2) _mm_stream_pd(column + j, _mm_set_pd(at(j + 1), at(j)));
  }
#endif
  for (; j < n; ++j) column[j] = at(j);
}

void lane_columns_written() {
#if defined(SORVENAT_STREAMING_STORES)
  _mm_sfence();
#endif
}

}  // namespace sorvenat
