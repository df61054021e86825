// Interior root, one root at a time: the passes over the poles for a single
// delta vector, by the plain lane kernels (the lane template at width 1),
// around the shared steps of interior_steps.cpp.
#include "solver/interior_root.h"

#include <limits>

#include "simd/lane_kernels.h"
#include "solver/interior_steps.h"

namespace sorvenat {
namespace {

// Updates delta in place and evaluates f around the origin pole k, by the
// plain lane kernels (one lane): fresh, delta_j = (d_j - d_k) - shift;
// otherwise delta_j = delta_j - shift. psi sums the poles below k
// (ascending j) and phi those above it (descending j), each sum starting
// with its smallest terms far from the origin.
InteriorEvaluation update_and_evaluate(index_t n, index_t k, const double* d, const double* z,
                                       double* delta, bool fresh, double shift, double rhoinv,
                                       double tau) {
  const double origin = d[k];
  LaneSums sums;
  plain::kernels().evaluate(n, d, z, delta, &k, &origin, &shift, 1u, fresh, &sums);
  const InteriorSums root_sums{sums.psi[0], sums.dpsi[0], sums.phi[0], sums.dphi[0],
                               sums.bound_sum[0]};
  return finish_evaluation(root_sums, z[k], delta[k], rhoinv, tau);
}

// The value of f at the midpoint of (d_i, d_{i+1}) without the interval's
// own two poles: lower (j < i, ascending) and upper (j > i + 1, descending),
// with delta_j = (d_j - d_i) - h formed term by term.
InteriorState start(index_t n, index_t lower_pole, const double* d, const double* z,
                    double rhoinv) {
  const double h = 0.5 * (d[lower_pole + 1] - d[lower_pole]);
  double lower = 0.0;
  double upper = 0.0;
  plain::kernels().midpoint_sums(n, d, z, &lower_pole, &h, 1u, &lower, &upper);
  return start_from_midpoint(lower_pole, d, z, rhoinv, lower, upper);
}

NearDistances near_distances(index_t n, const InteriorState& s, const double* delta) {
  NearDistances near;
  near.poles[0] = (s.k > 0) ? delta[s.k - 1] : 0.0;
  near.poles[1] = delta[s.k];
  near.poles[2] = (s.k < n - 1) ? delta[s.k + 1] : 0.0;
  near.at_i = delta[s.lower_pole];
  near.at_ip = delta[s.lower_pole + 1];
  return near;
}

}  // namespace

InteriorRootEnd interior_root(index_t n, index_t i, const double* d, const double* z, double* delta,
                              double rhoinv, double* lam) {
  InteriorState s = start(n, i - 1, d, z, rhoinv);
  const index_t k = s.k;
  s.e = update_and_evaluate(n, k, d, z, delta, true, s.tau_start, rhoinv, s.tau);
  choose_model(s, n);

  while (!finished(s)) {
    const double eta = next_correction(s, d, z, near_distances(n, s, delta), rhoinv);
    record_evaluation(s, update_and_evaluate(n, k, d, z, delta, false, eta, rhoinv, s.tau));
  }
  *lam = s.tau + d[k];
  return {k,
          s.origin_left,
          {s.tau, s.tau_low, s.tau_high},
          met_with_finite_bound(s.e.converged, s.e.err_bound)};
}

bool finish_interior_root(index_t n, const double* d, const double* z, double* delta, double rhoinv,
                          InteriorRootEnd& end, double* lam) {
  if (end.converged) return true;
  const index_t k = end.k;
  const double dk = d[k];
  const auto evaluate_at = [&](double tau) {
    const InteriorEvaluation e = update_and_evaluate(n, k, d, z, delta, true, tau, rhoinv, tau);
    return SearchEvaluation{e.f, e.df, met_with_finite_bound(e.converged, e.err_bound)};
  };
  // The root's interval (d_i, d_{i+1}) relative to the origin pole.
  Bracket bracket = end.bracket;
  const double low = end.origin_left ? 0.0 : d[k - 1] - dk;
  const double high = end.origin_left ? d[k + 1] - dk : 0.0;
  if (!search_in_bracket(bracket, low, high, evaluate_at)) {
    *lam = std::numeric_limits<double>::quiet_NaN();
    return false;
  }
  end.bracket.tau = bracket.tau;
  *lam = bracket.tau + dk;
  return true;
}

}  // namespace sorvenat
