// How well lambda and Q decompose A = diag(d) + rho*z*z': the residual in
// units of n u(||A||), the orthogonality (and, for unit columns, the
// orthonormality and the order) in units of n eps, in O(n^2) memory without
// forming A. Definitions: docs/development.md, "The decomposition check".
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
  double norm_a = 0.0;  // max|d| + |rho| ||z||^2, or the arrowhead's (infinite beyond the range)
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

// The same for the arrowhead A = [diag(d) z; z' alpha] of order m = n + 1:
// d and z of n elements, lambda of m, q column-major m-by-m, A*q formed as
// [d.*q(1:n) + z*q(m); z'*q(1:n) + alpha*q(m)], norm_a = max(max|d|, |alpha|)
// + ||z||; the figures in units of m eps.
DecompositionCheck check_arrowhead_decomposition(const std::vector<double>& d,
                                                 const std::vector<double>& z, double alpha,
                                                 const std::vector<double>& lambda,
                                                 const std::vector<double>& q,
                                                 const CheckOptions& options = {},
                                                 const CheckProgress& progress = {});

}  // namespace sorvenat::run
