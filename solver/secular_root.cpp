#include "solver/secular_root.h"

#include "solver/interior_root.h"
#include "solver/largest_root.h"

namespace sorvenat {
namespace {

// Root i of order n; with `finish`, a root whose iteration did not meet its
// stopping test is carried on inside its bracket until it does.
bool root_of(index_t n, index_t i, const double* d, const double* z, double* delta, double rho,
             double* lam, bool finish, RootOrigin* origin) {
  if (n == 1) {
    // The only eigenvalue of the 1-by-1 matrix d_1 + rho z_1^2.
    delta[0] = 1.0;
    *lam = (rho * z[0]) * z[0] + d[0];
    return true;
  }
  if (n == 2) {
    *lam = secular_root_pair(i, d, z, delta, rho);
    return true;
  }
  // Both iterations use 1/rho as the constant term of f.
  const double rhoinv = 1.0 / rho;
  if (i == n) {
    LargestRootEnd end = largest_root(n, d, z, delta, rho, rhoinv, lam);
    const bool found =
        finish ? finish_largest_root(n, d, z, delta, rho, rhoinv, end, lam) : end.converged;
    if (origin != nullptr) *origin = {n - 1, end.bracket.tau};
    return found;
  }
  InteriorRootEnd end = interior_root(n, i, d, z, delta, rhoinv, lam);
  const bool found =
      finish ? finish_interior_root(n, d, z, delta, rhoinv, end, lam) : end.converged;
  if (origin != nullptr) *origin = {end.k, end.bracket.tau};
  return found;
}

}  // namespace

double secular_root(index_t n, index_t i, const double* d, const double* z, double* delta,
                    double rho) {
  double lam = 0.0;
  root_of(n, i, d, z, delta, rho, &lam, false, nullptr);
  return lam;
}

bool settled_root(index_t n, index_t i, const double* d, const double* z, double* delta, double rho,
                  double* lam, RootOrigin* origin) {
  return root_of(n, i, d, z, delta, rho, lam, true, origin);
}

}  // namespace sorvenat
