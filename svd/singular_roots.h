// The singular values of a core by its secular equation in sigma:
//
//     f(sigma) = rhoinv + sum_j w_j^2 / (p_j^2 - sigma^2) = 0,
//
// poles p_0 < p_1 < ... (p_0 >= 0), every w_j non-zero, rhoinv 1 (a column
// appended: one root in each gap and one above p_last) or 0 (a column
// removed: one root in each gap). Each root is held as its origin pole and
// an offset, sigma = p_k + tau (solver/types.h's RootOrigin), so that
// p_j^2 - sigma^2 = ((p_j - p_k) - tau) ((p_j + p_k) + tau) keeps what
// sigma itself would round away next to its pole.
#pragma once

#include <span>

#include "solver/types.h"

namespace sorvenat::svd {

// The number of roots for n poles.
inline index_t root_count(index_t n, double rhoinv) {
  return rhoinv > 0.0 ? n : n - 1;
}

// p_j - sigma and p_j^2 - sigma^2 for the root held at `root`.
double pole_distance(std::span<const double> p, const RootOrigin& root, index_t j);
double squared_distance(std::span<const double> p, const RootOrigin& root, index_t j);
inline double root_value(std::span<const double> p, const RootOrigin& root) {
  return p[static_cast<std::size_t>(root.k)] + root.tau;
}

// Root i (0-based) of the secular equation above; w2 holds w_j^2. Reentrant.
RootOrigin singular_root(std::span<const double> p, std::span<const double> w2, double rhoinv,
                         index_t i);

// The weights whose secular equation has exactly the computed roots (the
// residues of prod_i (sigma_i^2 - x) / prod_j (p_j^2 - x)), with the signs of
// w: the vectors formed from them are orthogonal to working accuracy even
// where the roots are close. `w_norm2` is sum w_j^2 (the rhoinv = 0 case's
// leading coefficient). On `threads` threads (the same bits on any count).
void recomputed_weights(std::span<const double> p, std::span<const RootOrigin> roots, double rhoinv,
                        double w_norm2, std::span<const double> w, std::span<double> w_hat,
                        int threads);

}  // namespace sorvenat::svd
