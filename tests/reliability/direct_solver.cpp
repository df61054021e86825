/*
 * Runs the reference eigen-update routine on one problem and returns its eigenvalues, with the
 * eigenvectors when asked for.
 */
#include "tests/reliability/direct_solver.h"

#include "tools/batch/reference_routines.h"

namespace sorvenat::reliability {

Decomposition solve_with_driver(const SecularProblem& problem, bool vectors) {
  const index_t n = static_cast<index_t>(problem.d.size());
  const index_t want_vectors = vectors ? 1 : 0;
  const index_t ld = vectors ? n : 1;
  const std::size_t square = static_cast<std::size_t>(n) * n;
  std::vector<double> d = problem.d;
  // z must hold at least n entries; further ones are dropped.
  std::vector<double> z(problem.z.begin(), problem.z.begin() + n);
  const double rho = problem.rho;
  std::vector<double> work(vectors ? square : n);
  // Without vectors, one element still gives the call an address to go with leading dimension 1.
  std::vector<double> q(vectors ? square : 1);
  Decomposition result;
  result.lambda.resize(n);
  reference::eigen_update(CallContext{}, &want_vectors, &n, result.lambda.data(), work.data(), &ld,
                          &rho, d.data(), z.data(), q.data(), &ld);
  if (vectors) result.q = std::move(q);
  return result;
}

}  // namespace sorvenat::reliability
