#include "accurate/accurate_vectors.h"

#include <cmath>

#include "accurate/double_double.h"
#include "guard/power_of_two.h"
#include "guard/rank_one_scaling.h"

namespace sorvenat::accurate {
namespace {

// x at unit length, each entry to about 2 eps of itself whatever n: the
// entries are first brought near 1 by the power of two of the largest
// (exact, so no square under- or overflows), their squares summed with
// compensation (the sum's error about 2 eps instead of growing like n eps),
// and each entry is multiplied by the reciprocal of the length.
void normalise(index_t n, double* x) {
  double largest = 0.0;
  for (index_t r = 0; r < n; ++r) {
    const double magnitude = std::fabs(x[r]);
    if (magnitude > largest) largest = magnitude;
  }
  if (largest == 0.0) return;
  // (A largest entry below 2^-1023 cannot occur: every weight kept squares
  // to a double, and the entry of the nearer pole is the largest; the clamp
  // only keeps the factor a double.)
  const int exponent = -guard::exponent_of(largest);
  const double scale = guard::power_of_two(exponent < 1023 ? exponent : 1023);
  double sum = 0.0;
  double error = 0.0;
  for (index_t r = 0; r < n; ++r) {
    const double y = x[r] * scale;
    const DoubleDouble added = two_sum(sum, y * y);
    sum = added.hi;
    error += added.lo;
  }
  const double inverse = scale / std::sqrt(sum + error);
  for (index_t r = 0; r < n; ++r) x[r] *= inverse;
}

}  // namespace

double entry_scale(index_t n, const double* z) {
  double largest = 0.0;
  for (index_t r = 0; r < n; ++r) {
    const double magnitude = std::fabs(z[r]);
    if (magnitude > largest) largest = magnitude;
  }
  return largest > 0.0 ? guard::power_of_two(1019 - guard::exponent_of(largest)) : 1.0;
}

void accurate_root_vector(index_t n, const double* d, const double* z, const AccurateRoot& root,
                          double scale, double* column) {
  if (n <= 0) return;  // (and the length below is always used)
  const double o = root.origin;
  const double tau = root.tau;
  const double mu = root.nearest;
  // A zero weight gives a zero entry even where its pole would round onto
  // the root.
  for (index_t r = 0; r < n; ++r) {
    const double entry = z[r] * (scale * (mu / ((d[r] - o) - tau)));
    column[r] = z[r] == 0.0 ? 0.0 : entry;
  }
  normalise(n, column);
}

void run_basis_vector(index_t g, const double* w, index_t c, double* column) {
  const double norm = guard::scaled_norm(g, w);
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

}  // namespace sorvenat::accurate
