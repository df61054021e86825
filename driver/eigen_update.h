// All eigenvalues, and optionally eigenvectors, of diag(d) + rho * z * z'.
#pragma once

#include <cstddef>

#include "driver/execution_plan.h"
#include "solver/types.h"

namespace sorvenat {

// The arrays of one call. d strictly ascending, z without zeros, rho > 0.
struct SecularArrays {
  index_t n = 0;
  double rho = 0.0;
  const double* d = nullptr;
  // In; for n >= 3 with vectors it is scratch and returns the signed
  // weights z-hat of the eigenvector formula.
  double* z = nullptr;
  double* lambda = nullptr;  // out, n: lambda_1 < ... < lambda_n
  // Workspace: n columns of ldw >= n with vectors (column i gets the delta
  // vector of root i), otherwise one n-vector.
  double* work = nullptr;
  std::ptrdiff_t ldw = 1;
  // Out with vectors only: the eigenvector matrix, n columns of ldq; unit
  // columns for n <= 2, not normalised for n >= 3. Null: no vectors.
  double* q = nullptr;
  std::ptrdiff_t ldq = 1;
};

// Reentrant: concurrent calls on distinct arrays are safe. Every plan gives
// the same bits.
void eigen_update(const ExecutionPlan& plan, const SecularArrays& a);

}  // namespace sorvenat
