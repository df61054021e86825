// All eigenvalues, and optionally eigenvectors, of diag(d) + rho * z * z'.
#pragma once

#include "solver/types.h"

namespace sorvenat {

// want_vectors = 1: eigenvalues and eigenvectors; any other value: eigenvalues
// only. Arguments, all by reference:
//   n       order
//   lambda  out, n: lambda_1 < ... < lambda_n
//   work    workspace: n columns of ldw >= n when want_vectors = 1 (column i
//           gets the delta vector of root i), otherwise one n-vector
//   ldw     leading dimension of work (unused without vectors)
//   rho, d  rho > 0 and d strictly ascending
//   z       in; for n >= 3 with vectors it is scratch and returns the signed
//           weights z-hat of the eigenvector formula
//   q, ldq  out: eigenvector matrix, written only when want_vectors = 1;
//           unit columns for n <= 2, not normalised for n >= 3
// Reentrant: concurrent calls on distinct arrays are safe.
void eigen_update(const index_t* want_vectors, const index_t* n, double* lambda, double* work,
                  const index_t* ldw, const double* rho, const double* d, double* z, double* q,
                  const index_t* ldq);

}  // namespace sorvenat
