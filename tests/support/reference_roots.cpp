/*
 * Finds roots by bisection on the sign of the secular function, which is summed term by term in
 * long double. Each root is bracketed and refined on its own, so an error in one does not carry
 * over to another.
 */
#include "tests/support/reference_roots.h"

namespace sorvenat::testing {

long double secular_function(const std::vector<double>& d, const std::vector<double>& z, double rho,
                             long double lambda) {
  long double f = 1.0L / rho;
  for (std::size_t j = 0; j < d.size(); ++j) {
    const long double zj = z[j];
    f += zj * zj / (static_cast<long double>(d[j]) - lambda);
  }
  return f;
}

long double reference_root(const std::vector<double>& d, const std::vector<double>& z, double rho,
                           std::size_t i) {
  const std::size_t n = d.size();
  long double low = d[i - 1];
  long double high;
  if (i < n) {
    high = d[i];
  } else {
    long double zz = 0.0L;
    for (double zj : z) zz += static_cast<long double>(zj) * zj;
    // At this end each term is at least -z_j^2 / (rho * zz), so their sum is at least -1 / rho and
    // f is not negative. For n = 1 the root is this end itself.
    high = low + rho * zz;
  }
  // Shrink until the midpoint can no longer be told from an end.
  for (;;) {
    const long double mid = low + (high - low) / 2;
    // No tolerance is needed: once low and high are neighbouring numbers, the midpoint rounds to
    // one of them and the loop ends.
    if (mid <= low || mid >= high) break;
    if (secular_function(d, z, rho, mid) < 0) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return low + (high - low) / 2;
}

std::vector<long double> reference_roots(const std::vector<double>& d, const std::vector<double>& z,
                                         double rho) {
  std::vector<long double> roots(d.size());
  for (std::size_t i = 1; i <= d.size(); ++i) roots[i - 1] = reference_root(d, z, rho, i);
  return roots;
}

}  // namespace sorvenat::testing
