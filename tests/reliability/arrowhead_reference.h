// The true eigenpairs of the arrowhead A = [diag(d) z; z' alpha] in MPFR:
// each simple eigenvalue a root of g(x) = x - alpha + sum_j w_j / (p_j - x)
// over the distinct poles p with pooled weights w = sum of z_j^2 (formed in
// MPFR), found by Newton's method inside a bracket kept by g's signs; the
// poles whose weights are all zero, and g - 1 copies of a run of g equal
// poles, are eigenvalues themselves, exactly.
#pragma once

#include <mpfr.h>

#include <span>
#include <vector>

namespace sorvenat::reliability {

class ArrowheadReference {
 public:
  // bits: enough that every p_j - x keeps 2^-150 relative (at least
  // exact_difference_bits of d and alpha). threads: workers for the roots.
  ArrowheadReference(std::span<const double> d, std::span<const double> z, double alpha, long bits,
                     unsigned threads = 4);
  ~ArrowheadReference();
  ArrowheadReference(const ArrowheadReference&) = delete;
  ArrowheadReference& operator=(const ArrowheadReference&) = delete;

  int order() const { return static_cast<int>(values_.size()); }
  // |x - lambda_i| (i-th ascending, 0-based), rounded once to long double.
  long double error_of(int i, double x) const;
  // lambda_i rounded to long double.
  long double value(int i) const;
  // The unit eigenvector of lambda_i (rows of d as given, then alpha), each
  // entry rounded once; empty when lambda_i is multiple (a deflated pole, or
  // a root equal to one).
  std::vector<double> eigenvector(int i) const;
  // max |lambda_i|: the spectral norm of A.
  long double spectral_norm() const;

 private:
  long bits_;
  std::vector<double> d_, z_;
  double alpha_;
  std::vector<__mpfr_struct> values_;  // ascending
  std::vector<bool> simple_;
};

// Bits for the reference of this arrowhead (d and alpha's exponent span).
long arrowhead_bits(std::span<const double> d, double alpha);

}  // namespace sorvenat::reliability
