// A lane of interleaved scratch written out as a column of a large array
// that is read again only much later (the roots' delta vectors, read by the
// assembly once every root is in): with streaming stores, which go to
// memory without first reading each line they fill, a third of the traffic
// of an ordinary store at n = 8000.
#pragma once

#include "simd/index_type.h"

namespace sorvenat {

// Shorter columns belong to arrays of n^2 doubles below 32 MiB, which a
// last-level cache of that size keeps for the pass that reads them next:
// there an ordinary store serves better.
inline constexpr index_t kMinStreamingLength = 2048;

// column[j] = lanes[j * width + lane], j = 0 .. n - 1 (streamed for long
// columns only).
void write_lane_column(index_t n, const double* lanes, int width, int lane, double* column);

// Orders the streaming stores of write_lane_column before every later store
// of this thread (the signal that the columns are in): call once after a
// run of columns.
void lane_columns_written();

}  // namespace sorvenat
