// One root of the secular equation
//
//     f(lambda) = 1/rho + sum_j z_j^2 / (d_j - lambda) = 0,
//
// that is, one eigenvalue of diag(d) + rho * z * z', and the root's delta
// vector, from which the driver forms the eigenvector.
#pragma once

#include "solver/types.h"

namespace sorvenat {

// Root i (1-based) of order n: returns the root lam and writes delta(1..n):
//   n = 1:  delta = 1.0
//   n = 2:  the unit eigenvector of the root
//   n >= 3: delta(j) = d_j - lam, held relative to the root's origin pole and
//           updated in place by the iteration, never recomputed from d.
// Preconditions (not checked): 1 <= i <= n, d strictly ascending, rho > 0,
// every z_j != 0, and for n >= 3 the largest root within rho of d_n.
// Reentrant: concurrent calls are safe.
double secular_root(index_t n, index_t i, const double* d, const double* z, double* delta,
                    double rho);

// The same root, but one whose iteration used all of its evaluations without
// meeting its stopping test is carried on inside its bracket until it does
// (the results of every other root are those of secular_root, bit for bit).
// For n >= 3 such a root's delta is then (d_j - d_origin) - tau, formed from
// d. Returns false, with lam = NaN, only when f is NaN (non-finite data).
// With `origin` (n >= 3), also where the root was found.
bool settled_root(index_t n, index_t i, const double* d, const double* z, double* delta, double rho,
                  double* lam, RootOrigin* origin = nullptr);

// The closed form for order 2: root i of d(1..2), z(1..2), rho.
double secular_root_pair(index_t i, const double* d, const double* z, double* delta, double rho);

}  // namespace sorvenat
