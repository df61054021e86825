/*
 * Forms the diagonal-plus-rank-one matrix D + rho z z^T densely and times Eigen's self-adjoint
 * eigensolver on it.
 */
#include "bench/dense_baseline.h"

#include <Eigen/Dense>

namespace sorvenat::bench {

void run_dense(benchmark::State& state, const Problem& p, bool vectors) {
  const Eigen::Index n = static_cast<Eigen::Index>(p.d.size());
  const Eigen::Map<const Eigen::VectorXd> d(p.d.data(), n);
  const Eigen::Map<const Eigen::VectorXd> z(p.z.data(), n);
  Eigen::MatrixXd a = p.rho * (z * z.transpose());
  a.diagonal() += d;
  // Built with n so that its storage is allocated before the timed loop starts.
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(n);
  for (auto _ : state) {
    solver.compute(a, vectors ? Eigen::ComputeEigenvectors : Eigen::EigenvaluesOnly);
    benchmark::DoNotOptimize(solver.eigenvalues().data());
    benchmark::ClobberMemory();
  }
}

}  // namespace sorvenat::bench
