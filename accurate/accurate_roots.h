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

//
// The arrowhead [diag(d) z; z' alpha] has the secular function
//
//     g(lambda) = lambda - alpha + sum_j w_j / (p_j - lambda),
//
// 1/rho replaced by the linear term, with m + 1 roots: one below p_1, one
// in each gap and one above p_m. At an origin o the linear term is
// (o - alpha) + tau, o - alpha held exactly as a double-double; the outer
// roots' brackets have one pole each, and H keeps only the factors of
// their poles.
struct AccurateSecular {
  std::vector<double> pole;       // m, strictly ascending
  std::vector<double> weight_hi;  // w_j = weight_hi + weight_lo > 0
  std::vector<double> weight_lo;
  double rho = 1.0;           // > 0
  DoubleDouble rho_inverse;   // 1/rho
  double upper_offset = 0.0;  // the largest root's bound above p_m: rho sum_j w_j, or for the
                              // arrowhead max(alpha - p_m, 0) + sqrt(sum_j w_j)
  bool arrowhead = false;     // g in place of f (rho unused)
  double alpha = 0.0;
  double lower_offset = 0.0;  // the arrowhead's smallest root's bound below p_1
};

// The number of roots: m, or m + 1 for the arrowhead.
index_t root_count(const AccurateSecular& secular);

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
