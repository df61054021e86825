#include "accurate_vectors.h"

#include <cmath>

#include "rank_one_scaling.h"

namespace sorvenat::general {

void accurate_root_vector(index_t n, const double* d, const double* z, const AccurateRoot& root,
                          double* column) {
  if (n <= 0) return;  // (and the length below is always used)
  const double o = root.origin;
  const double tau = root.tau;
  const double mu = root.nearest;
  // A zero weight gives a zero entry even where its pole would round onto
  // the root.
  for (index_t r = 0; r < n; ++r) {
    const double entry = z[r] * (mu / ((d[r] - o) - tau));
    column[r] = z[r] == 0.0 ? 0.0 : entry;
  }
  // The length by way of the largest entry, so no square under- or
  // overflows.
  const double length = scaled_norm(n, column);
  const double inverse = 1.0 / length;
  for (index_t r = 0; r < n; ++r) column[r] *= inverse;
}

void run_basis_vector(index_t g, const double* w, index_t c, double* column) {
  const double norm = scaled_norm(g, w);
  for (index_t r = 0; r < g; ++r) column[r] = r == c ? 1.0 : 0.0;
  if (norm == 0.0) return;  // no weight: the unit vectors themselves
  // With v = w/||w|| and u = v + sign(v_last) e_last, H = I - u u'/(1 + |v_last|)
  // maps v onto -sign(v_last) e_last: u_last adds two numbers of one sign, so
  // u'u = 2 (1 + |v_last|) carries no cancellation. The columns of H but the
  // last are orthonormal and orthogonal to w.
  const double v_last = w[g - 1] / norm;
  const double u_last = v_last + std::copysign(1.0, v_last);
  const double factor = (w[c] / norm) / (1.0 + std::fabs(v_last));  // u_c/(1 + |v_last|), c < g - 1
  for (index_t r = 0; r + 1 < g; ++r) column[r] -= (w[r] / norm) * factor;
  column[g - 1] = -u_last * factor;
}

}  // namespace sorvenat::general
