// Roots of the secular equation in long double, by bisection: an independent
// reference for the double-precision solver. f is increasing on every
// interval between poles, so bisection on its sign cannot miss the root, and
// the 64-bit significand leaves eleven bits of margin over double.
#pragma once

#include <cstddef>
#include <vector>

namespace sorvenat::testing {

// f(lambda) = 1/rho + sum_j z_j^2 / (d_j - lambda), in long double.
long double secular_function(const std::vector<double>& d, const std::vector<double>& z, double rho,
                             long double lambda);

// Root i (1-based) of order n = d.size(): in (d_i, d_{i+1}) for i < n, in
// (d_n, d_n + rho * sum z_j^2] for i = n.
long double reference_root(const std::vector<double>& d, const std::vector<double>& z, double rho,
                           std::size_t i);

std::vector<long double> reference_roots(const std::vector<double>& d, const std::vector<double>& z,
                                         double rho);

}  // namespace sorvenat::testing
