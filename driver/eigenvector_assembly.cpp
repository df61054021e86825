// The product formula for the eigenvectors: z~ from the computed roots, for
// which they are exact eigenvalues, so the columns z~_i / (d_i - lambda_j)
// are orthogonal even for close roots. Each z~_i takes its factors in
// ascending j, so threads split rows, never columns. See docs/numerics.md,
// "The product formula for the eigenvectors".
#include "driver/eigenvector_assembly.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "driver/copy_strided.h"

namespace sorvenat {
namespace {

// The kernels of the chosen set, or the plain ones (one lane) without one.
const AssemblyKernels& kernels_or_plain(const AssemblyKernels* kernels) {
  return kernels != nullptr ? *kernels : plain::assembly_kernels();
}

// Steps 3 and 4 of the assembly for rows [r0, r1).
void products_and_signs(const AssemblyKernels* kernels, index_t order, index_t r0, index_t r1,
                        const double* work, std::ptrdiff_t lw, const double* d, double* z,
                        const double* q) {
  const auto scale_products = kernels_or_plain(kernels).scale_products;

  // Column j contributes delta_ij / (d_i - d_j) to every product but its own.
  // Columns are visited in ascending j, so each z_i receives its factors in
  // that order, each factor rounded before it is multiplied in.
  for (index_t j = 0; j < order; ++j) {
    const double* column = work + j * lw;
    const double dj = d[j];
    const index_t below_end = std::min(j, r1);
    if (r0 < below_end) scale_products(below_end - r0, column + r0, d + r0, dj, z + r0);
    const index_t above_begin = std::max(j + 1, r0);
    if (above_begin < r1) {
      scale_products(r1 - above_begin, column + above_begin, d + above_begin, dj, z + above_begin);
    }
  }

  // z-hat_i = sqrt(rho) |z~_i| with the sign of the input z_i. The product is
  // negative for interlacing roots; a positive one gives NaN, unguarded.
  for (index_t i = r0; i < r1; ++i) {
    const double root = std::fabs(std::sqrt(-z[i]));
    z[i] = (q[i] < 0.0) ? -root : root;
  }
}

}  // namespace

void weights_of_row_block(const AssemblyKernels* kernels, index_t n, index_t r0, index_t r1,
                          const double* work, std::ptrdiff_t ldw, const double* d, double* z,
                          double* q) {
  // Steps 1 and 2 for these rows: save the signs, start the products with
  // the diagonal factors delta_ii.
  const index_t count = r1 - r0;
  const index_t diagonal_stride = static_cast<index_t>(ldw) + 1;
  copy_strided(count, z + r0, 1, q + r0, 1);
  copy_strided(count, work + r0 * (ldw + 1), diagonal_stride, z + r0, 1);
  products_and_signs(kernels, n, r0, r1, work, ldw, d, z, q);
}

void quotients_of_columns(const AssemblyKernels* kernels, index_t n, index_t j0, index_t j1,
                          const double* work, std::ptrdiff_t ldw, const double* z, double* q,
                          std::ptrdiff_t ldq) {
  const auto divide = kernels_or_plain(kernels).divide;
  for (index_t j = j0; j < j1; ++j) divide(n, z, work + j * ldw, q + j * ldq);
}

void assemble_eigenvectors(index_t n, const double* work, std::ptrdiff_t ldw, const double* d,
                           double* z, double* q, std::ptrdiff_t ldq) {
  // Save the signs of z in the first column of q; start each product with
  // its diagonal factor delta_ii.
  copy_strided(n, z, 1, q, 1);
  const index_t diagonal_stride = static_cast<index_t>(ldw) + 1;
  copy_strided(n, work, diagonal_stride, z, 1);
  products_and_signs(nullptr, n, 0, n, work, ldw, d, z, q);
  // The first column of q, which held the saved signs, is overwritten only
  // now.
  quotients_of_columns(nullptr, n, 0, n, work, ldw, z, q, ldq);
}

}  // namespace sorvenat
