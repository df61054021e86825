#include "eigen_update.h"

#include <cstddef>

#include "eigenvector_assembly.h"
#include "secular_root.h"

namespace sorvenat {

void eigen_update(const index_t* want_vectors, const index_t* n, double* lambda, double* work,
                  const index_t* ldw, const double* rho, const double* d, double* z, double* q,
                  const index_t* ldq) {
  const index_t order = *n;
  const std::ptrdiff_t lw = *ldw;
  const std::ptrdiff_t lq = *ldq;
  const bool vectors = *want_vectors == 1;

  // One root at a time, ascending. With vectors every root keeps its delta
  // vector in its own column; without, one vector is reused.
  for (index_t i = 1; i <= order; ++i) {
    double* target = vectors ? work + (i - 1) * lw : work;
    secular_root(n, &i, d, z, target, rho, &lambda[i - 1]);
  }
  if (!vectors) return;

  if (order == 1 || order == 2) {
    // The closed forms already gave unit eigenvectors.
    for (index_t k = 0; k < order; ++k) {
      for (index_t r = 0; r < order; ++r) q[k * lq + r] = work[k * lw + r];
    }
    return;
  }
  if (order >= 3) assemble_eigenvectors(n, work, ldw, d, z, q, ldq);
}

}  // namespace sorvenat
