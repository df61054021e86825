// The lane kernels, one table per instruction set: the interior-root passes
// for one root per SIMD lane (LaneKernels) and the assembly's elementwise
// loops (AssemblyKernels), one template whose width-1 instance is the plain
// path. Element j of lane l is lanes[j * width + l]. See
// docs/development.md, "The lane kernels".
#pragma once

#include "simd/index_type.h"

namespace sorvenat {

enum class SimdLevel { kScalar = 0, kSse2 = 1, kAvx2 = 2, kAvx512 = 3 };

// The most lanes any instruction set uses (AVX-512: eight doubles).
inline constexpr int kMaxLanes = 8;

// Per-lane results of one evaluation pass.
struct LaneSums {
  double psi[kMaxLanes];
  double dpsi[kMaxLanes];
  double phi[kMaxLanes];
  double dphi[kMaxLanes];
  double bound_sum[kMaxLanes];
};

// The solver's passes over the poles, one root per lane.
struct LaneKernels {
  SimdLevel level;
  int width;

  // Midpoint sums of the lanes in `active` (bit l = lane l): with
  // delta_j = (d_j - d[ii_l]) - h_l, lower_l = sum_{j < ii_l} z_j^2/delta_j
  // ascending and upper_l = sum_{j > ii_l + 1} z_j^2/delta_j descending.
  void (*midpoint_sums)(index_t n, const double* d, const double* z, const index_t* ii,
                        const double* h, unsigned active, double* lower, double* upper);

  // Updates the delta vectors of the active lanes in place and evaluates
  // the sums around each lane's origin k_l. fresh: delta_j = (d_j - origin_l)
  // - shift_l; otherwise delta_j = delta_j - shift_l. Inactive lanes keep
  // their deltas.
  void (*evaluate)(index_t n, const double* d, const double* z, double* lanes, const index_t* k,
                   const double* origin, const double* shift, unsigned active, bool fresh,
                   LaneSums* sums);

  // psi, dpsi, phi and dphi of evaluate's fresh pass, bit for bit, for a
  // pass whose deltas are not used again: nothing is stored, no bound is
  // summed (bound_sum is left as it is), and no scratch is needed.
  void (*fresh_sums)(index_t n, const double* d, const double* z, const index_t* k,
                     const double* origin, const double* shift, unsigned active, LaneSums* sums);
};

// The eigenvector assembly's elementwise loops, several rows per
// instruction; every element takes its own operations alone, so the bits do
// not depend on the set.
struct AssemblyKernels {
  SimdLevel level;
  int width;

  // Assembly: z_i = (column_i / (d_i - dj)) * z_i for i < count.
  void (*scale_products)(index_t count, const double* column, const double* d, double dj,
                         double* z);
  // Assembly: out_i = z_i / column_i for i < count.
  void (*divide)(index_t count, const double* z, const double* column, double* out);
};

// The plain kernels, one lane of plain doubles: the one-root iteration and
// the assembly without a wider set.
namespace plain {
const LaneKernels& kernels();
const AssemblyKernels& assembly_kernels();
}  // namespace plain

// Kernels of one instruction set; null when it is not compiled in. Each set
// keeps all of its code in its own namespace.
namespace sse2 {
const LaneKernels* kernels();
const AssemblyKernels* assembly_kernels();
}  // namespace sse2
namespace avx2 {
const LaneKernels* kernels();
const AssemblyKernels* assembly_kernels();
}  // namespace avx2
namespace avx512 {
const LaneKernels* kernels();
const AssemblyKernels* assembly_kernels();
}  // namespace avx512

// The widest instruction set this processor (and its operating system)
// supports, never above `limit`; kScalar when none is usable.
SimdLevel best_simd_level(SimdLevel limit);

// best_simd_level(kAvx512), found once.
SimdLevel widest_simd_level();

// Kernels for a level this processor supports; null for kScalar and for a
// level it lacks (the plain loops then run), so that no instruction of a set
// the processor does not have is ever reached.
const LaneKernels* lane_kernels(SimdLevel level);

// The assembly's kernels for a level this processor supports; null as for
// lane_kernels (the plain ones then run).
const AssemblyKernels* assembly_kernels(SimdLevel level);

// The narrowest kernels, up to those of `widest`, with at least `count`
// lanes: a ragged last group of roots is not spread over mostly idle lanes.
const LaneKernels* fitting_kernels(const LaneKernels& widest, int count);

}  // namespace sorvenat
