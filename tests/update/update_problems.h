// Updates with a known dense matrix: B = U0 diag(lambda0) U0' + sum_c rho_c
// v_c v_c', in families that exercise the deflation (low rank, repeats, v
// in a few columns' span, downdates) and judged against Eigen's dense
// solver.
#pragma once

#include <Eigen/Dense>
#include <cstdint>
#include <string>
#include <vector>

namespace sorvenat::test {

struct UpdateProblem {
  std::string name;
  int n = 0;
  int k = 0;
  std::vector<double> lambda0;  // n
  std::vector<double> u0;       // n-by-n, orthonormal columns
  std::vector<double> v;        // n-by-k
  std::vector<double> rho;      // k
};

// Orthonormal columns from the QR factors of a seeded random matrix.
Eigen::MatrixXd random_orthonormal(int n, std::uint32_t seed);

// The families: "distinct", "low_rank", "repeated", "subspace", "downdate",
// with the given order, terms and seed.
UpdateProblem family_problem(const std::string& family, int n, int k, std::uint32_t seed);

// Worst figures of an answer against B, all formed and solved in long
// double (64-bit significands, 2^11 times finer than double, so the
// reference's own error is far below the figures): eigenvalue error (in
// eps ||B||, against the dense solver of B), residual max_j ||B u_j -
// lambda_j u_j|| (in n eps ||B||) and orthogonality max|U'U - I| (in n eps).
struct UpdateFigures {
  double eigenvalues = 0;
  double residual = 0;
  double orthogonality = 0;
  bool ascending = true;
  // Whether long double is wider than double here (valgrind, for one,
  // computes it in double precision): only then is `eigenvalues` a figure
  // against the truth.
  bool wide_reference = false;
};
UpdateFigures measure(const UpdateProblem& p, const std::vector<double>& lambda,
                      const std::vector<double>& u);

}  // namespace sorvenat::test
