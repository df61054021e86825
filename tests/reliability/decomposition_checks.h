// Accuracy figures of a computed eigen-decomposition of diag(d) + rho*z*z',
// measured against the high-precision roots.
#pragma once

#include <vector>

#include "secular_reference.h"

namespace sorvenat::reliability {

// lambda (n) and, when eigenvectors were computed, Q column-major (n*n).
struct Decomposition {
  std::vector<double> lambda;
  std::vector<double> q;
};

// Every figure is in the unit of its bound, so 1 means "exactly at eps":
//   eigenvalue_error  max_i |lambda_i - root_i| / (eps * (max|d| + rho)) over
//                     every root but the largest one of an order n >= 3
//   largest_error     the same for the largest root of an order n >= 3
//   orthogonality     ||Qn'Qn - I||_1 / (n * eps), Qn = Q with unit columns
//   residual          max_j ||A qn_j - lambda_j qn_j||_2 / ||A||_2 / (n * eps)
// with eps = 2^-53. The 1-norm of the symmetric Qn'Qn - I bounds its 2-norm.
struct Figures {
  bool finite = true;       // every lambda_i (and q_ij) finite
  bool interlacing = true;  // d_i <= lambda_i <= d_{i+1}, lambda_n >= d_n
  double eigenvalue_error = 0;
  double largest_error = 0;
  double orthogonality = 0;
  double residual = 0;
  int worst_root = -1;  // index of the largest eigenvalue_error
};

Figures measure(const SecularProblem& problem, const SecularReference& reference,
                const Decomposition& result);

// The worse of two sets of figures, field by field.
Figures worst_of(const Figures& a, const Figures& b);

}  // namespace sorvenat::reliability
