// Interior root, one root at a time: the passes over the poles for a single
// delta vector, around the shared steps of interior_steps.cpp.
#include "interior_root.h"

#include <cmath>

#include "interior_steps.h"

namespace sorvenat {
namespace {

// f split around the origin pole k: psi (poles below, ascending j) and phi
// (poles above, descending j), each sum starting with its smallest terms
// far from the origin.
InteriorEvaluation evaluate(index_t n, index_t k, const double* z, const double* delta,
                            double rhoinv, double tau) {
  InteriorSums sums;
  sums.psi = 0.0;
  sums.dpsi = 0.0;
  double bound_sum = 0.0;
  for (index_t j = 0; j < k; ++j) {
    const double t = z[j] / delta[j];
    sums.psi = sums.psi + z[j] * t;
    sums.dpsi = sums.dpsi + t * t;
    bound_sum = bound_sum + sums.psi;
  }
  bound_sum = std::fabs(bound_sum);
  sums.phi = 0.0;
  sums.dphi = 0.0;
  for (index_t j = n - 1; j > k; --j) {
    const double t = z[j] / delta[j];
    sums.phi = sums.phi + z[j] * t;
    sums.dphi = sums.dphi + t * t;
    bound_sum = bound_sum + sums.phi;
  }
  sums.bound_sum = bound_sum;
  return finish_evaluation(sums, z[k], delta[k], rhoinv, tau);
}

// The value of f at the midpoint of (d_i, d_{i+1}) without the interval's
// own two poles: lower (j < i, ascending) and upper (j > i + 1, descending).
InteriorState start(index_t n, index_t ii, const double* d, const double* z, double* delta,
                    double rhoinv) {
  const index_t ip = ii + 1;
  const double h = 0.5 * (d[ip] - d[ii]);
  for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - d[ii]) - h;
  double lower = 0.0;
  for (index_t j = 0; j < ii; ++j) lower = lower + (z[j] * z[j]) / delta[j];
  double upper = 0.0;
  for (index_t j = n - 1; j > ip; --j) upper = upper + (z[j] * z[j]) / delta[j];
  return start_from_midpoint(ii, d, z, rhoinv, lower, upper);
}

NearDistances near_distances(index_t n, const InteriorState& s, const double* delta) {
  NearDistances near;
  near.poles[0] = (s.k > 0) ? delta[s.k - 1] : 0.0;
  near.poles[1] = delta[s.k];
  near.poles[2] = (s.k < n - 1) ? delta[s.k + 1] : 0.0;
  near.at_i = delta[s.ii];
  near.at_ip = delta[s.ii + 1];
  return near;
}

}  // namespace

InteriorRootEnd interior_root(index_t n, index_t i, const double* d, const double* z, double* delta,
                              double rhoinv, double* lam) {
  InteriorState s = start(n, i - 1, d, z, delta, rhoinv);
  const index_t k = s.k;
  for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - d[k]) - s.tau0;
  s.e = evaluate(n, k, z, delta, rhoinv, s.tau);
  choose_model(s, n);

  while (!finished(s)) {
    const double eta = next_correction(s, d, z, near_distances(n, s, delta), rhoinv);
    for (index_t j = 0; j < n; ++j) delta[j] = delta[j] - eta;
    record_evaluation(s, evaluate(n, k, z, delta, rhoinv, s.tau));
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
    for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - dk) - tau;
    const InteriorEvaluation e = evaluate(n, k, z, delta, rhoinv, tau);
    return SearchEvaluation{e.w, e.dw, met_with_finite_bound(e.converged, e.err_bound)};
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
