// Several interior roots side by side, one per SIMD lane.
#pragma once

#include <cstddef>

#include "simd/lane_kernels.h"
#include "solver/types.h"

namespace sorvenat {

// Interior roots i = first + 1 .. first + count (1-based; count <= the
// kernels' width, and first + count <= n - 1), n >= 3. Each root takes
// exactly the operations of interior_root; only the passes over the poles
// run for all lanes at once. `lanes` is scratch of width * n doubles.
// Writes lambda(i) and, when `work` is not null, the root's delta vector into
// column i of `work` (leading dimension ldw); with `origins` (indexed by
// root, 0-based), where each root was found.
void interior_roots_side_by_side(const LaneKernels& kernels, index_t n, index_t first,
                                 index_t count, const double* d, const double* z, double rhoinv,
                                 double* lanes, double* lambda, double* work, std::ptrdiff_t ldw,
                                 RootOrigin* origins = nullptr);

}  // namespace sorvenat
