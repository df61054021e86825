// The largest root of the secular equation, order n >= 3.
#pragma once

#include "types.h"

namespace sorvenat {

// lambda_n = d_n + tau with 0 < tau <= rho. Writes delta(1..n) = d_j - lambda_n
// (held relative to d_n) and `lam`. Requires f(d_n + rho) >= 0, which holds
// whenever sum z_j^2 <= 1; a root beyond d_n + rho is returned below itself.
void largest_root(index_t n, const double* d, const double* z, double* delta, double rho,
                  double rhoinv, double* lam);

}  // namespace sorvenat
