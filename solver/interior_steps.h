// The O(1) steps of the interior-root iteration: everything between two
// passes over the poles. The passes themselves (the sums of f and the
// in-place updates of delta) are O(n) and are run either one root at a time
// (interior_root.cpp) or for several roots side by side (lane_sweep.cpp);
// both call these same steps, so every root takes exactly the same operations
// on either road.
#pragma once

#include "solver/constants.h"
#include "solver/types.h"

namespace sorvenat {

// The sums of one evaluation: psi, dpsi over the poles below the origin pole
// (ascending j), phi, dphi over those above it (descending j), and the
// error-bound sum |running psi| + running phi.
struct InteriorSums {
  double psi;
  double dpsi;
  double phi;
  double dphi;
  double bound_sum;
};

struct InteriorEvaluation {
  double psi;
  double dpsi;
  double phi;
  double dphi;
  double v;             // f without the origin pole's term
  double origin_ratio;  // z_k / delta_k
  double df;            // slope of f
  double f;             // f
  double err_bound;     // rounding-error bound for w
  bool converged;
};

// Completes an evaluation from its sums and the origin pole's distance.
InteriorEvaluation finish_evaluation(const InteriorSums& sums, double zk, double delta_k,
                                     double rhoinv, double tau);

// Everything one root carries from one evaluation to the next.
struct InteriorState {
  index_t lower_pole;  // 0-based index of d_i, the lower pole of the interval
  index_t k;           // 0-based index of the origin pole
  bool origin_left;
  double gap;  // d_{i+1} - d_i
  double tau_start;
  double tau_low;
  double tau_high;
  double tau;
  bool three_pole;
  bool switched;
  index_t evaluation;  // evaluations made so far
  InteriorEvaluation e;
  double weights[3];  // the three-pole model's weights, this root's own
};

// Midpoint of (d_i, d_{i+1}): h = (d_{i+1} - d_i)/2; the passes compute
// delta_j = (d_j - d_i) - h, `lower` = sum over j < i and `upper` = sum over
// j > i + 1 (descending) of z_j^2/delta_j. From those sums this picks the
// origin pole, the bracket and the first estimate tau_start.
InteriorState start_from_midpoint(index_t lower_pole, const double* d, const double* z,
                                  double rhoinv, double lower, double upper);

// After evaluation 1: fixes the model (two or three poles) for the root.
void choose_model(InteriorState& s, index_t n);

// True when the iteration stops at the current evaluation.
inline bool finished(const InteriorState& s) {
  return s.evaluation >= kMaxEvaluations || s.e.converged;
}

// The distances the corrections read: delta_{k-1}, delta_k, delta_{k+1}
// (the three-pole model; only where those poles exist) and delta_i,
// delta_{i+1} (the two-pole model).
struct NearDistances {
  double poles[3];
  double at_i;
  double at_ip;
};

// Bracket update, correction, Newton fallback and safeguard. Returns the
// correction eta, to be subtracted from every delta_j, and moves s.tau.
double next_correction(InteriorState& s, const double* d, const double* z,
                       const NearDistances& near, double rhoinv);

// Takes the evaluation made after a correction: updates `switched` and
// counts the evaluation.
void record_evaluation(InteriorState& s, const InteriorEvaluation& e);

}  // namespace sorvenat
