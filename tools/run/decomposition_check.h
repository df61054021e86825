// How well lambda and Q decompose A = diag(d) + rho*z*z', in O(n^2) memory
// and, up to a few thousand columns, O(n^3) time spent in one blocked
// product; no n-by-n A is formed.
//
//   residual       max_i ||A qn_i - lambda_i qn_i|| / u(||A||), every
//                  column, with A qn = d .* qn + rho z (z' qn) and
//                  u(x) = eps x + 2^-1074 (eps x at ordinary scales; below
//                  them no double is closer than the subnormal spacing)
//   orthogonality  max_ij |qn_i' qn_j - delta_ij|, over every column up to
//                  CheckOptions::all_columns_up_to, above that over a seeded
//                  sample of columns
//
// qn_i is column i of Q scaled to unit length (sorvenat's columns for
// n >= 3 have arbitrary lengths) and ||A|| = max|d| + |rho| ||z||^2, a bound
// on the 2-norm for rho of either sign and d in any order.
//
// For a function that promises orthonormal columns in ascending order of
// lambda (sorvenat_eig, CheckOptions::unit_columns), the check also takes
//
//   orthonormality max_ij |q_i' q_j - delta_ij| on Q as returned, over the
//                  columns of the orthogonality: the lengths count too
//   ascending      whether lambda is in ascending order
//
// The residual is given in units of n u(||A||), the other figures in units
// of n eps, eps = 2^-53: the units of the project's accuracy figures
// (tests/reliability). Nothing overflows or underflows
// needlessly: every column is scaled by its largest magnitude before its
// length is taken, and A by a power of two near its norm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace sorvenat::run {

struct CheckOptions {
  std::size_t all_columns_up_to = 4000;
  std::size_t sampled_columns = 256;  // always including the first and last two
  std::uint64_t seed = 1;
  // Q's columns are promised at unit length and lambda ascending: both are
  // measured too, and every figure is held to kUnitColumnsLimit.
  bool unit_columns = false;
};

struct DecompositionCheck {
  double residual = 0.0;       // in n eps; NaN when a column is zero or not finite
  double orthogonality = 0.0;  // in n eps
  double norm_a = 0.0;         // max|d| + |rho| ||z||^2 (infinite if beyond the double range)
  // With CheckOptions::unit_columns only: in n eps, and the order of lambda.
  std::optional<double> orthonormality;
  std::optional<bool> ascending;
  std::size_t orthogonality_columns = 0;  // columns the orthogonality was measured on
  std::uint64_t sample_seed = 0;          // their seed, when fewer than n
  double limit = 0.0;                     // the bound the figures were held to
  bool passed = false;                    // every figure within limit (and lambda ascending)
};

// The bound of both figures, in n eps: far above the rounding of a correct
// decomposition (the hard families of tests/reliability stay below 1), far
// below the O(1 / (n eps)) of a wrong one.
inline constexpr double kCheckLimit = 100.0;
// The bound sorvenat_eig promises for its residual (10 n eps ||A||) and for
// max|Q'Q - I| (10 n eps), in n eps.
inline constexpr double kUnitColumnsLimit = 10.0;

// Called with the phase ("checking residuals", "checking orthogonality") and
// the fraction of it done; from more than one thread during the
// orthogonality phase, never at the same time.
using CheckProgress = std::function<void(const char* phase, double fraction)>;

// d and lambda of length n, z of at least n (z(1:n) is used, as by the
// module), q column-major n-by-n.
DecompositionCheck check_decomposition(const std::vector<double>& d, const std::vector<double>& z,
                                       double rho, const std::vector<double>& lambda,
                                       const std::vector<double>& q,
                                       const CheckOptions& options = {},
                                       const CheckProgress& progress = {});

}  // namespace sorvenat::run
