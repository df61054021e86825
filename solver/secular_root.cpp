#include "secular_root.h"

#include "interior_root.h"
#include "largest_root.h"

namespace sorvenat {

void secular_root(const index_t* n, const index_t* i, const double* d, const double* z,
                  double* delta, const double* rho, double* lam) {
  if (*n == 1) {
    // The only eigenvalue of the 1-by-1 matrix d_1 + rho z_1^2.
    delta[0] = 1.0;
    *lam = (*rho * z[0]) * z[0] + d[0];
    return;
  }
  if (*n == 2) {
    secular_root_pair(i, d, z, delta, rho, lam);
    return;
  }
  // Both iterations use 1/rho as the constant term of f.
  const double rhoinv = 1.0 / *rho;
  if (*i == *n) {
    largest_root(*n, d, z, delta, *rho, rhoinv, lam);
  } else {
    interior_root(*n, *i, d, z, delta, rhoinv, lam);
  }
}

}  // namespace sorvenat
