// Accuracy figures of a computed eigen-decomposition of diag(d) + rho*z*z',
// measured against the high-precision roots.
#pragma once

#include <vector>

#include "tests/reliability/secular_reference.h"

namespace sorvenat::reliability {

// lambda (n) and, when eigenvectors were computed, Q column-major (n*n).
struct Decomposition {
  std::vector<double> lambda;
  std::vector<double> q;
};

// The norm of A = diag(d) + rho*z*z' a residual is measured against.
enum class ResidualNorm {
  kSpectral,  // ||A||_2 = max|lambda_i|, from the reference roots
  kData,      // max|d| + rho*||z||^2: what bounds every rounding error of a
              // method working on d, z and rho (>= ||A||_2, by the triangle
              // inequality; far above it when A's entries cancel)
};

// Every figure is in the unit of its bound, so 1 means "exactly at eps":
//   eigenvalue_error  max_i |lambda_i - root_i| / u(max|d| + rho*||z||^2)
//                     over every root but the largest one of an order n >= 3
//   largest_error     the same for the largest root of an order n >= 3
//   orthogonality     ||Qn'Qn - I||_1 / (n * eps), Qn = Q with unit columns
//   orthogonality_entry  max_ij |(Qn'Qn - I)_ij| / (n * eps)
//   residual          max_j ||A qn_j - lambda_j qn_j||_2 / (n * u(||A||))
// with eps = 2^-53 and u(x) = eps * x + 2^-1074: below the normal range the
// doubles are 2^-1074 apart, and no answer can be closer than rounding to
// them allows (at ordinary scales u(x) is eps * x). The 1-norm of the
// symmetric Qn'Qn - I bounds its 2-norm.
// Nothing overflows or underflows at any scale of the data: the figures are
// formed in long double, whose exponent range holds every product of a few
// doubles, and each column is divided by its largest entry before its
// squares are summed.
struct Figures {
  bool finite = true;        // every lambda_i (and q_ij) finite
  bool interlacing = true;   // d_i <= lambda_i <= d_{i+1}, lambda_n >= d_n
  bool zero_column = false;  // a column of Q is all zeros: it has no direction
  double eigenvalue_error = 0;
  double largest_error = 0;
  double orthogonality = 0;
  double orthogonality_entry = 0;
  double residual = 0;
  int worst_root = -1;  // index of the largest eigenvalue_error
};

Figures measure(const SecularProblem& problem, const SecularReference& reference,
                const Decomposition& result, ResidualNorm norm = ResidualNorm::kSpectral);

// max|d| + rho*||z||^2, in long double: finite for any finite data.
long double data_norm(const SecularProblem& problem);

// Whether doubles can hold the answer at all: max|d| + rho*||z||^2 (which
// bounds |lambda|) is finite, and no z_j/||z|| is below the smallest
// subnormal (the normalised weight would be zero).
bool answer_representable(const SecularProblem& problem);

// The eigenvector figures for A = diag(d) + rho*z*z' of `data` with d in any
// order and rho of any sign, Q taken as it stands (orthonormal columns are
// asked for, so none is rescaled and a wrong length counts against it):
//   orthogonality        ||Q'Q - I||_1 / (n * eps)
//   orthogonality_entry  max_ij |(Q'Q - I)_ij| / (n * eps)
//   residual             max_j ||A q_j - lambda_j q_j||_2 / (n * u(norm_a))
// written into `figures` (finite too); the other fields are left alone.
void measure_orthonormal(const SecularProblem& data, const std::vector<double>& lambda,
                         const std::vector<double>& q, long double norm_a, Figures& figures);

// eps * norm + 2^-1074: the rounding unit u(norm) of the figures.
long double rounding_unit(long double norm);

// Equal bit for bit (so -0 differs from 0).
bool same_bits(const std::vector<double>& a, const std::vector<double>& b);

// The worse of two sets of figures, field by field.
Figures worst_of(const Figures& a, const Figures& b);

}  // namespace sorvenat::reliability
