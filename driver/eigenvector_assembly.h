// Eigenvectors of diag(d) + rho * z * z' for n >= 3, from the roots' delta
// vectors alone.
#pragma once

#include <cstddef>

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

// The whole assembly for rows [r0, r1) only, the elementwise loops in the
// given lane kernels (null: plain loops). Row i of the result depends only
// on row i of the workspace, z_i and d, so row blocks may run on different
// threads, in any order, with the bits of the one-block assembly.
void assemble_row_block(const LaneKernels* kernels, index_t n, index_t r0, index_t r1,
                        const double* work, std::ptrdiff_t ldw, const double* d, double* z,
                        double* q, std::ptrdiff_t ldq);

}  // namespace sorvenat
