#include "driver/eigen_update.h"

#include "driver/eigenvector_assembly.h"
#include "driver/root_sweep.h"
#include "solver/secular_root.h"

namespace sorvenat {

void eigen_update(const ExecutionPlan& plan, const SecularArrays& a) {
  const index_t order = a.n;
  const std::ptrdiff_t lw = a.ldw;
  const std::ptrdiff_t lq = a.ldq;
  const bool vectors = a.q != nullptr;
  const LaneKernels* kernels = lane_kernels(plan.simd);

  // One root at a time, ascending, unless the plan asks for threads or
  // lanes. With vectors every root keeps its delta vector in its own column;
  // without, one vector is reused. When the wider sweep cannot run (no
  // scratch, a failed task) it leaves the inputs as they were, and the plain
  // sweep, which needs nothing, runs.
  bool swept = false;
  if (order >= 3 && (plan.threads > 1 || kernels != nullptr)) {
    swept = sweep_roots(kernels, plan.threads, order, a.d, a.z, a.rho, a.lambda, a.work, lw,
                        vectors, a.q, lq, plan.faults, nullptr, plan.check);
  }
  if (!swept) {
    for (index_t i = 1; i <= order; ++i) {
      double* target = vectors ? a.work + (i - 1) * lw : a.work;
      settled_root(order, i, a.d, a.z, target, a.rho, &a.lambda[i - 1]);
    }
  }
  if (!vectors) return;

  if (order == 1 || order == 2) {
    // The closed forms already gave unit eigenvectors.
    for (index_t k = 0; k < order; ++k) {
      for (index_t r = 0; r < order; ++r) a.q[k * lq + r] = a.work[k * lw + r];
    }
  } else if (order >= 3 && !swept) {
    assemble_eigenvectors(order, a.work, lw, a.d, a.z, a.q, lq);
  } else {
    // The wider sweep has assembled and checked the eigenvectors on its
    // threads already.
    return;
  }
  if (plan.check) {
    for (index_t j = 0; j < order; ++j) plan.check->column(j, a.q + j * lq);
  }
}

}  // namespace sorvenat
