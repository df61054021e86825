// The roots of the secular equation to full relative accuracy.
//
//     f(lambda) = 1/rho + sum_j w_j / (p_j - lambda),   w_j = z_j^2 (pooled),
//
// for strictly ascending poles p, positive weights w held exactly (as
// double-double sums of exact squares) and rho > 0.
//
// Each root is held as lambda = o + tau with o its origin, the point nearest
// to the root among the two poles of its bracket and 0 (when 0 lies in the
// bracket). The distances p_j - lambda = (p_j - o) - tau are then accurate
// to 3 eps relative in plain double arithmetic: |p_j - o| <= 2 |p_j - lambda|
// because o is nearest. And |tau| <= |lambda|, so fl(o + tau) is the root
// to eps plus tau's own relative error.
//
// tau is found by Newton's method on
//
//     H(tau) = (tau - a) (b - tau) f(o + tau),
//
// where a < tau < b are the bracket's poles in tau's coordinates (for the
// largest root, H = (tau - a) f). H has the sign of f in the bracket but no
// pole at its ends, so its Newton steps take a root 1e-30 from its pole as
// readily as one in mid-gap. A step that leaves the bracket (kept by the
// signs of f) or fails to halve the step before is replaced by a split of
// the bracket by the doubles' bit patterns, which reaches any root within
// 64 splits.
//
// The relative error of tau is that of f's value, amplified by
//
//     kappa = (1/rho + sum_j |w_j / (p_j - lambda)|) / (|tau| f'(lambda)),
//
// the magnitude of f's terms over tau times its slope. kappa is about 1 or 2
// for a root near a pole or in mid-gap (the terms hardly cancel), and large
// where they do: a root near 0 between poles of opposite signs, whose value
// is what is left of large terms. Only then is f evaluated in double-double
// arithmetic, which holds tau to eps as long as kappa stays below about
// 1/(n eps).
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
