// The true eigenvalues of A = diag(d) + rho*z*z' for any real data: d in any
// order with repeats and signed zeros, zero weights, rho of any sign. They
// come from the MPFR roots of the secular equation of the deflated problem:
//   - rho < 0: lambda(diag(d) + rho zz') = -lambda(diag(-d) + |rho| zz'), so
//     the negated problem is solved and its eigenvalues are negated and
//     taken in reverse order;
//   - rho = 0 (or z = 0): the eigenvalues are d itself;
//   - rho > 0: poles equal in value (-0 and +0 among them) form groups. On
//     a group of m equal poles diag(d) is a multiple of the identity, so a
//     rotation inside the group that maps its weights w onto (||w||, 0, ...,
//     0) leaves diag(d) as it is: m - 1 eigenvalues are the pole itself,
//     exactly, and all m are when w = 0. What is left, one pole per group
//     with weight ||w|| != 0, has distinct poles and non-zero weights; its
//     eigenvalues are the roots of its secular equation, with each ||w||^2
//     formed in MPFR from the weights themselves (PooledWeights).
// The eigenvalues that are poles are exact doubles; the roots are held by
// SecularReference in split form. They are merged in ascending order by
// exact comparisons.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "tests/reliability/secular_reference.h"

namespace sorvenat::reliability {

// max|d| + |rho| ||z||^2 in long double (finite for any finite data): the
// ||A|| of the bounds.
long double eig_data_norm(std::span<const double> d, std::span<const double> z, double rho);

// Bits at which every difference d_j - d_k of the doubles d (and the roots'
// offsets from them, to 2^-200 relative) are held exactly: the span of d's
// binary exponents, the 53 bits of a double, and a margin; at least 256.
long exact_difference_bits(std::span<const double> d);

class EigReference {
 public:
  // The roots at `bits` bits (exact_difference_bits(d) keeps every d_j - d_k
  // exact).
  EigReference(std::span<const double> d, std::span<const double> z, double rho,
               unsigned threads = 1, long bits = 256);
  ~EigReference();
  EigReference(const EigReference&) = delete;
  EigReference& operator=(const EigReference&) = delete;

  int order() const { return static_cast<int>(entries_.size()); }

  // |lambda_hat - lambda_i| for the i-th eigenvalue in ascending order
  // (0-based), in long double.
  long double error_of(int i, double lambda_hat) const;

  // lambda_i rounded to the nearest double.
  double value(int i) const;

  // The unit eigenvector of the i-th eigenvalue, rows in the order of d as
  // given, each entry rounded once from the split root; empty when the
  // eigenvalue is a pole (deflated: its vectors are a space, or e_j).
  std::vector<double> eigenvector(int i) const;

  // How many eigenvalues are roots of the secular equation (the rest are
  // poles, deflated).
  int roots() const { return secular_ ? secular_->order() : 0; }

 private:
  // One eigenvalue of the problem as solved (negated when rho < 0), in
  // ascending order: a root of the secular equation, or a pole.
  struct Entry {
    bool is_root;
    int root;     // index into secular_ when is_root
    double pole;  // otherwise
  };
  long double solved_error(int k, double x) const;

  bool negated_ = false;
  std::vector<double> poles_;  // d as solved (negated when rho < 0), in the caller's order
  std::vector<double> weights_;
  std::unique_ptr<SecularReference> secular_;
  std::vector<Entry> entries_;
};

}  // namespace sorvenat::reliability
