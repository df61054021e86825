// How well lambda and Q decompose A = diag(d) + rho*z*z', measured against
// the dense matrix with plain loops.
#pragma once

#include <vector>

namespace sorvenat::run {

struct DecompositionCheck {
  double residual = 0.0;       // max over i of ||A q_i - lambda_i q_i||, q_i normalised
  double orthogonality = 0.0;  // ||Q'Q - I|| (Frobenius), columns normalised
  double matrix_norm = 0.0;    // ||A|| (Frobenius), the scale of both
};

// q is n-by-n, column-major.
DecompositionCheck check_decomposition(const std::vector<double>& d, const std::vector<double>& z,
                                       double rho, const std::vector<double>& lambda,
                                       const std::vector<double>& q);

}  // namespace sorvenat::run
