// The roots of the secular equation 1/rho + sum_j w_j / (p_j - lambda) = 0
// to full relative accuracy, for strictly ascending poles p, positive
// weights w held exactly (double-double sums of exact squares) and rho > 0.
// Each root is held as origin plus offset and found by Newton's method on a
// pole-free form of f, in double-double only where f's terms cancel; see
// docs/accurate.md, "Roots as origin plus offset" and "The iteration".
#pragma once

#include <vector>

#include "accurate/double_double.h"
#include "solver/types.h"

namespace sorvenat::accurate {

struct AccurateSecular {
  std::vector<double> pole;       // m, strictly ascending
  std::vector<double> weight_hi;  // w_j = weight_hi + weight_lo > 0
  std::vector<double> weight_lo;
  double rho = 1.0;           // > 0
  DoubleDouble rho_inverse;   // 1/rho
  double upper_offset = 0.0;  // >= rho * sum_j w_j: the largest root's bound above p_m
};

// A root lambda = origin + tau, with origin a pole or 0 as above.
struct AccurateRoot {
  double origin = 0.0;
  double tau = 0.0;
  // The distance from the root to the nearer pole of its bracket (|tau| for
  // a pole origin): every |p_j - lambda| is at least about this.
  double nearest = 0.0;
  bool extended = false;  // f was evaluated in double-double to finish tau
};

// f(x) and f'(x) at a point x that is no pole, f in double-double
// arithmetic (the terms' cancellation costs it nothing up to about
// 2^-100 of their magnitude).
struct SecularPoint {
  double f = 0.0;
  double slope = 0.0;
};
SecularPoint secular_at(const AccurateSecular& secular, double x);

// Sets rho_inverse and upper_offset from pole, weight and rho.
void complete_secular(AccurateSecular& secular);

// Root i (0-based) of m, refined from a start lambda ~ base + offset (base a
// pole of the problem, or anything for which base + offset lies in the
// root's bracket; a start outside it is replaced by the bracket's middle).
AccurateRoot accurate_root(const AccurateSecular& secular, index_t i, double base, double offset);

}  // namespace sorvenat::accurate
