// The dense path for an update without this library: Eigen's self-adjoint
// eigensolver on the updated matrix, compiled for this machine.
#pragma once

namespace sorvenat::bench {

// Seconds of one solve with eigenvectors of b (n x n, column-major, only
// read), the fastest of `repetitions`.
double dense_solve_seconds(const double* b, int n, int repetitions);

}  // namespace sorvenat::bench
