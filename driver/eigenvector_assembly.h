// Eigenvectors of diag(d) + rho * z * z' for n >= 3, from the roots' delta
// vectors alone.
#pragma once

#include "lane_kernels.h"
#include "types.h"

namespace sorvenat {

// work(i, j) = d_i - lambda_j for all roots. Recomputes the weights z-hat_i
// for which the computed lambdas are exact eigenvalues, with the signs of the
// input z, returns them in z, and writes q(i, j) = z-hat_i / (d_i - lambda_j).
// The first column of q holds the saved signs until the last step; no other
// storage is used. Columns are not normalised.
void assemble_eigenvectors(const index_t* n, const double* work, const index_t* ldw,
                           const double* d, double* z, double* q, const index_t* ldq);

// The same, with the rows shared by `threads` threads and the elementwise
// loops in the given lane kernels (null: plain loops). Same bits.
void assemble_eigenvectors_with(const LaneKernels* kernels, int threads, const index_t* n,
                                const double* work, const index_t* ldw, const double* d, double* z,
                                double* q, const index_t* ldq);

}  // namespace sorvenat
