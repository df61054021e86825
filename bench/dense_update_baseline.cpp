/*
 * Times Eigen's dense eigensolver, eigenvectors included, on a matrix the caller owns and keeps
 * the fastest run.
 */
#include "bench/dense_update_baseline.h"

#include <Eigen/Dense>
#include <algorithm>
#include <chrono>

namespace sorvenat::bench {

double dense_solve_seconds(const double* b, int n, int repetitions) {
  // Views b in place without a copy; the solver reads only its lower triangle.
  const Eigen::Map<const Eigen::MatrixXd> matrix(b, n, n);
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(n);
  double best = 1e300;
  for (int r = 0; r < repetitions; ++r) {
    const auto start = std::chrono::steady_clock::now();
    solver.compute(matrix, Eigen::ComputeEigenvectors);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace sorvenat::bench
