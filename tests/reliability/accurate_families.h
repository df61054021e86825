// Families for the relative accuracy of eig(diag(d) + rho*z*z'): data whose
// eigenvalues span many decades, where the normwise path keeps only the
// large ones to full relative accuracy. Seeded; the same on every machine.
#pragma once

#include <vector>

#include "tests/reliability/eig_families.h"

namespace sorvenat::reliability {

// Each family holds cases of orders 20, 80 and 200 (with `large`, of orders
// 500 and 1000 instead, and no family of orders 1 and 2):
//   root near 0     poles of both signs in [-1, -0.05] and [0.05, 1], rho
//                   chosen so that one root lies near 1e-3, 1e-8 or 1e-13
//   graded          positive poles over 30 decades, rho = +-1
//   graded, signs   poles of both signs over 30 decades each
//   weights         |z| over 1e-8..1, poles in [-1, 1]
//   deflated        repeated poles, zero weights, rho < 0, a root near 0
//   orders 1, 2     the closed forms' orders, roots near 0 and near poles
std::vector<EigFamily> accurate_families(bool large = false);

}  // namespace sorvenat::reliability
