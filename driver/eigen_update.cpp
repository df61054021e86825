#include "driver/eigen_update.h"

#include <cstddef>

#include "driver/eigenvector_assembly.h"
#include "driver/execution_plan.h"
#include "driver/root_sweep.h"
#include "solver/secular_root.h"

namespace sorvenat {

void eigen_update_with(const ExecutionPlan& plan, const index_t* want_vectors, const index_t* n,
                       double* lambda, double* work, const index_t* ldw, const double* rho,
                       const double* d, double* z, double* q, const index_t* ldq) {
  const index_t order = *n;
  const std::ptrdiff_t lw = *ldw;
  const std::ptrdiff_t lq = *ldq;
  const bool vectors = *want_vectors == 1;
  const LaneKernels* kernels = lane_kernels(plan.simd);

  // One root at a time, ascending, unless the plan asks for threads or
  // lanes. With vectors every root keeps its delta vector in its own column;
  // without, one vector is reused. When the wider sweep cannot run (no
  // scratch, a failed task) it leaves the inputs as they were, and the plain
  // sweep, which needs nothing, runs.
  bool swept = false;
  if (order >= 3 && (plan.threads > 1 || kernels != nullptr)) {
    swept = sweep_roots(kernels, plan.threads, order, d, z, rho, lambda, work, lw, vectors, q, lq,
                        plan.faults, nullptr, plan.check);
  }
  if (!swept) {
    for (index_t i = 1; i <= order; ++i) {
      double* target = vectors ? work + (i - 1) * lw : work;
      settled_root(order, i, d, z, target, *rho, &lambda[i - 1]);
    }
  }
  if (!vectors) return;

  if (order == 1 || order == 2) {
    // The closed forms already gave unit eigenvectors.
    for (index_t k = 0; k < order; ++k) {
      for (index_t r = 0; r < order; ++r) q[k * lq + r] = work[k * lw + r];
    }
  } else if (order >= 3 && !swept) {
    assemble_eigenvectors(n, work, ldw, d, z, q, ldq);
  } else {
    // The wider sweep has assembled and checked the eigenvectors on its
    // threads already.
    return;
  }
  if (plan.check) {
    for (index_t j = 0; j < order; ++j) plan.check->column(j, q + j * lq);
  }
}

void eigen_update(const index_t* want_vectors, const index_t* n, double* lambda, double* work,
                  const index_t* ldw, const double* rho, const double* d, double* z, double* q,
                  const index_t* ldq) {
  const ExecutionPlan plan = plan_from_environment(*n, *want_vectors == 1);
  eigen_update_with(plan, want_vectors, n, lambda, work, ldw, rho, d, z, q, ldq);
}

}  // namespace sorvenat
