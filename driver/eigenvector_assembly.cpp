// The product formula for the eigenvectors.
//
// In exact arithmetic
//
//     prod_j (d_i - lambda_j) / prod_{j != i} (d_i - d_j) = -rho z_i^2,
//
// so the left-hand side, formed from the computed roots, gives the z-tilde for
// which those roots are the exact eigenvalues of diag(d) + rho z~ z~'. With it
// the vectors z~_i / (d_i - lambda_j) are orthogonal to working accuracy even
// when roots are close, which the input z would not give. Every factor is a
// ratio of two differences that are each accurate (delta_ij is carried by the
// root solver, d_i - d_j is formed from data), so nothing cancels.
#include "eigenvector_assembly.h"

#include <cmath>
#include <cstddef>

#include "copy_strided.h"

namespace sorvenat {

void assemble_eigenvectors(const index_t* n, const double* work, const index_t* ldw,
                           const double* d, double* z, double* q, const index_t* ldq) {
  const index_t order = *n;
  const std::ptrdiff_t lw = *ldw;
  const std::ptrdiff_t lq = *ldq;
  const index_t one = 1;

  // Save the signs of z in the first column of q; start each product with
  // its diagonal factor delta_ii.
  copy_strided(n, z, &one, q, &one);
  const index_t diagonal_stride = *ldw + 1;
  copy_strided(n, work, &diagonal_stride, z, &one);

  // Column j contributes delta_ij / (d_i - d_j) to every product but its own.
  // Columns are visited in ascending j, so each z_i receives its factors in
  // that order, each factor rounded before it is multiplied in.
  for (index_t j = 0; j < order; ++j) {
    const double* column = work + j * lw;
    const double dj = d[j];
    for (index_t i = 0; i < j; ++i) z[i] = (column[i] / (d[i] - dj)) * z[i];
    for (index_t i = j + 1; i < order; ++i) z[i] = (column[i] / (d[i] - dj)) * z[i];
  }

  // z-hat_i = sqrt(rho) |z~_i| with the sign of the input z_i. The product is
  // negative for interlacing roots; a positive one gives NaN, unguarded.
  for (index_t i = 0; i < order; ++i) {
    const double root = std::fabs(std::sqrt(-z[i]));
    z[i] = (q[i] < 0.0) ? -root : root;
  }

  for (index_t j = 0; j < order; ++j) {
    const double* column = work + j * lw;
    double* out = q + j * lq;
    for (index_t i = 0; i < order; ++i) out[i] = z[i] / column[i];
  }
}

}  // namespace sorvenat
