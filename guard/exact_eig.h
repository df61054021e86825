// The three-argument computation on arrays of its own, as the MEX function
// sorvenat makes them: copies of d and z for the solver to overwrite, a
// zero-filled Q (n-by-n, one element without vectors) and workspace (n^2
// with vectors, n without). Every door that promises that function's bits
// (the C API, Python) calls this, so that they all hand the solver the same
// arrays.
#pragma once

#include "guard/guarded_update.h"
#include "solver/types.h"

namespace sorvenat::guard {

// d (n) strictly ascending, z (n) finite without zeros, rho > 0 with
// rho*||z||^2 finite. lambda (n) receives the eigenvalues; q, when not
// null, the n-by-n eigenvectors at leading dimension n (it is zero-filled
// first). Returns what guarded_eigen_update reports. May throw
// std::bad_alloc.
UnsoundResult exact_eig(const CallContext& context, index_t n, const double* d, const double* z,
                        double rho, double* lambda, double* q);

}  // namespace sorvenat::guard
