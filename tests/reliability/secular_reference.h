// High-precision roots of the secular equation
//
//     f(lambda) = 1/rho + sum_j z_j^2 / (d_j - lambda) = 0,
//
// the reference against which the double-precision results are measured.
//
// Each root is held as an exact double pole d_k plus an offset tau carried in
// MPFR at `bits` bits, never as one absolute number: a root may lie 1e-300
// away from a pole of size 1e9, and only the split form keeps every difference
// d_j - lambda accurate to the working precision.
#pragma once

#include <mpfr.h>

#include <memory>
#include <vector>

namespace sorvenat::reliability {

struct SecularProblem {
  std::vector<double> d;  // strictly ascending
  std::vector<double> z;  // no zeros, sum z_j^2 <= 1 not required here
  double rho = 1.0;       // > 0
};

// For problems that come from deflating equal poles: pooled[j] holds the
// weights folded into pole j, and z_j^2 is taken as the sum of their squares,
// formed in MPFR (z_j is then used for nothing but a start).
using PooledWeights = std::vector<std::vector<double>>;

class SecularReference {
 public:
  // Finds all n roots; the roots are independent and shared out over
  // `threads` workers (0: as many as the machine has, at most 8).
  SecularReference(const SecularProblem& problem, long bits = 256, unsigned threads = 0);
  // The same with z_j^2 = sum of the squares of pooled[j].
  SecularReference(const SecularProblem& problem, const PooledWeights& pooled, long bits,
                   unsigned threads);
  ~SecularReference();
  SecularReference(const SecularReference&) = delete;
  SecularReference& operator=(const SecularReference&) = delete;

  int order() const { return static_cast<int>(origin_.size()); }

  // |lambda_hat - lambda_i| for a double estimate of root i (0-based), rounded
  // once at the end to long double, whose range keeps errors far below the
  // doubles' (a root 1e-400 from its pole) from vanishing.
  long double error_of(int i, double lambda_hat) const;

  // Root i rounded to the nearest double.
  double root(int i) const;

  // The sign of root_i - x, exactly (-1, 0 or 1).
  int compare(int i, double x) const;

  // The unit eigenvector of root i, v_j = z_j / (d_j - lambda_i) normalised,
  // each entry rounded to double once (z as given: not for pooled problems): d_j - lambda_i is
  // formed as (d_j - d_k) - tau_i from the split root, so it keeps its accuracy however close the
  // root lies to its pole.
  std::vector<double> eigenvector(int i) const;

  // The same for rows d, z other than the problem's own (equal poles and
  // zero weights among them, as before deflation): v_r = z_r / (d_r -
  // lambda_i) normalised, d_r - lambda_i formed as (d_r - d_k) - tau_i.
  std::vector<double> eigenvector_over(int i, const std::vector<double>& d,
                                       const std::vector<double>& z) const;

  // Largest number of bisection/Newton steps any root needed.
  int worst_steps() const { return worst_steps_; }

 private:
  long bits_;
  SecularProblem problem_;
  std::vector<int> origin_;          // index k of the origin pole of root i
  std::vector<double> origin_pole_;  // d_k
  std::unique_ptr<mpfr_t[]> tau_;    // root i = d_k + tau_i
  std::vector<int> steps_;
  int worst_steps_ = 0;
};

}  // namespace sorvenat::reliability
