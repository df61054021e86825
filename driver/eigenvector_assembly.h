// Eigenvectors of diag(d) + rho * z * z' for n >= 3, from the roots' delta
// vectors alone.
#pragma once

#include <cstddef>

#include "simd/lane_kernels.h"
#include "solver/types.h"

namespace sorvenat {

// work(i, j) = d_i - lambda_j for all roots. Recomputes the weights z-hat_i
// for which the computed lambdas are exact eigenvalues, with the signs of the
// input z, returns them in z, and writes q(i, j) = z-hat_i / (d_i - lambda_j).
// The first column of q holds the saved signs until the last step; no other
// storage is used. Columns are not normalised.
void assemble_eigenvectors(index_t n, const double* work, std::ptrdiff_t ldw, const double* d,
                           double* z, double* q, std::ptrdiff_t ldq);

// The assembly in two passes for threads. First the weights: steps 1 to 4
// for rows [r0, r1), z-hat into z (q's first column holds those rows'
// signs meanwhile); row blocks are independent. Then, once every row's
// weight is in, the quotients of columns [j0, j1): q(:, j) = z-hat ./
// work(:, j), each element on its own, so columns may be shared out in any
// way with the same bits, and a column just written is still in cache for
// whoever checks it next.
void weights_of_row_block(const AssemblyKernels* kernels, index_t n, index_t r0, index_t r1,
                          const double* work, std::ptrdiff_t ldw, const double* d, double* z,
                          double* q);
void quotients_of_columns(const AssemblyKernels* kernels, index_t n, index_t j0, index_t j1,
                          const double* work, std::ptrdiff_t ldw, const double* z, double* q,
                          std::ptrdiff_t ldq);

}  // namespace sorvenat
