/*
 * Lends the guarded solver scratch copies and workspace that live for this one call, while
 * eigenvalues and requested vectors land directly in the caller's lambda and q.
 */
#include "guard/exact_eig.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sorvenat::guard {

UnsoundResult exact_eig(const CallContext& context, index_t n, const double* d, const double* z,
                        double rho, double* lambda, double* q) {
  if (n == 0) return {};
  const bool want_vectors = q != nullptr;
  const auto size = static_cast<std::size_t>(n);
  std::vector<double> d_work(d, d + size);
  std::vector<double> z_work(z, z + size);
  std::vector<double> work(want_vectors ? size * size : size, 0.0);
  // Keeps arrays.q non-null without vectors; want_vectors alone tells the solver to skip them.
  std::vector<double> q_stand_in(want_vectors ? 0 : 1, 0.0);
  if (want_vectors) std::fill(q, q + size * size, 0.0);

  GuardedArrays arrays;
  arrays.n = n;
  arrays.want_vectors = want_vectors;
  // The untouched originals go along too, since a second attempt refills d_work and z_work from
  // them.
  arrays.d = d;
  arrays.z = z;
  arrays.rho = rho;
  arrays.d_work = d_work.data();
  arrays.z_work = z_work.data();
  arrays.lambda = lambda;
  arrays.q = want_vectors ? q : q_stand_in.data();
  arrays.work = work.data();
  return guarded_eigen_update(context, arrays);
}

}  // namespace sorvenat::guard
