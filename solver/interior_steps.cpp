// Interior root: a safeguarded iteration on two- or three-pole rational models.
//
// The estimate is measured from the pole at the end of (d_i, d_{i+1}) nearer
// the root, lambda = d_k + tau, and the distances delta_j = d_j - lambda are
// carried and corrected in place: the distance to the nearest pole, which
// decides the accuracy of the eigenvector, is then never the difference of
// two nearly equal numbers.
#include "solver/interior_steps.h"

#include <cmath>

#include "solver/constants.h"
#include "solver/rational_step.h"

namespace sorvenat {
namespace {

// The fitting of the models switches when a correction leaves |f| above a
// tenth of its previous value with the same sign. A fitting that suits the
// root converges quadratically, and a step that keeps a tenth of |f| is far
// from that: the poles the fitting keeps exact are not the ones that shape
// f near the root. (A divisor, not a factor 0.1: 0.1 is not a double, and
// the division is the computation whose bits the reference vectors hold.)
constexpr double kSwitchDivisor = 10.0;

// Correction from the three-pole model on d_{k-1}, d_k, d_{k+1}. The origin
// pole keeps its exact weight z_k^2; the neighbours share the rest of the
// slope according to the fitting chosen by `switched`.
double three_pole_correction(index_t iter, bool switched, InteriorState& s, const double* d,
                             const double* z, const double* poles, double rhoinv) {
  const InteriorEvaluation& e = s.e;
  const index_t k = s.k;
  double* weights = s.weights;
  const double X = (e.psi + rhoinv) + e.phi;
  const double below = poles[0];
  const double above = poles[2];
  double c;
  if (switched) {
    c = (X - e.dpsi * below) - e.dphi * above;
    weights[0] = (below * below) * e.dpsi;
    weights[2] = (above * above) * e.dphi;
  } else if (s.origin_left) {
    const double t = z[k - 1] / below;
    const double u = t * t;
    c = (X - (e.dpsi + e.dphi) * above) + (d[k + 1] - d[k - 1]) * u;
    weights[0] = z[k - 1] * z[k - 1];
    // u is taken from dpsi, the sum that holds it, before dphi is added:
    // when it dominates dpsi, removing it from dpsi + dphi would lose dphi.
    weights[2] = (above * above) * ((e.dpsi - u) + e.dphi);
  } else {
    const double t = z[k + 1] / above;
    const double u = t * t;
    c = (X - (e.dpsi + e.dphi) * below) - (d[k + 1] - d[k - 1]) * u;
    weights[0] = (below * below) * (e.dpsi + (e.dphi - u));
    weights[2] = z[k + 1] * z[k + 1];
  }
  if (iter == 2) weights[1] = z[k] * z[k];

  return rational_step(iter, s.origin_left, c, poles, weights, e.f);
}

// Correction from the two-pole model on d_i and d_{i+1}, solved in closed
// form: alpha + s_i/(delta_i - eta) + s_{i+1}/(delta_{i+1} - eta) = 0 with
// value w and slope dw at eta = 0, multiplied out to alpha eta^2 - beta eta
// + gamma = 0.
double two_pole_correction(bool switched, const InteriorState& s, const double* z, double di,
                           double di1) {
  const InteriorEvaluation& e = s.e;
  const bool origin_left = s.origin_left;
  const index_t lower_pole = s.lower_pole;
  const double uk = e.origin_ratio * e.origin_ratio;  // the origin pole's own slope term
  double alpha;
  double dpsi_s = 0.0;
  double dphi_s = 0.0;
  if (switched) {
    // Each pole of the interval carries the whole slope of its side.
    dpsi_s = origin_left ? e.dpsi + uk : e.dpsi;
    dphi_s = origin_left ? e.dphi : e.dphi + uk;
    alpha = (e.f - di * dpsi_s) - dphi_s * di1;
  } else if (origin_left) {
    alpha = (e.f - e.df * di1) + s.gap * uk;
  } else {
    alpha = (e.f - di * e.df) - s.gap * uk;
  }
  double beta = (di + di1) * e.f - e.df * (di * di1);
  const double gamma = (di * di1) * e.f;

  if (alpha == 0.0) {
    // Then beta is the sum of the model's two weights; when it too came out
    // as 0, form that sum directly.
    if (beta == 0.0) {
      if (switched) {
        beta = (di * di) * dpsi_s + (di1 * di1) * dphi_s;
      } else if (origin_left) {
        beta = z[lower_pole] * z[lower_pole] + (di1 * di1) * (e.dpsi + e.dphi);
      } else {
        beta = z[lower_pole + 1] * z[lower_pole + 1] + (di * di) * (e.dpsi + e.dphi);
      }
    }
    return gamma / beta;
  }
  const double root = std::sqrt(std::fabs(beta * beta - (4.0 * gamma) * alpha));
  return (beta <= 0.0) ? (beta - root) / (alpha + alpha) : (gamma + gamma) / (beta + root);
}

}  // namespace

InteriorEvaluation finish_evaluation(const InteriorSums& sums, double zk, double delta_k,
                                     double rhoinv, double tau) {
  InteriorEvaluation e;
  e.psi = sums.psi;
  e.dpsi = sums.dpsi;
  e.phi = sums.phi;
  e.dphi = sums.dphi;
  e.v = (rhoinv + e.phi) + e.psi;
  e.origin_ratio = zk / delta_k;
  e.df = (e.dpsi + e.dphi) + e.origin_ratio * e.origin_ratio;
  const double origin_term = e.origin_ratio * zk;
  e.f = e.v + origin_term;
  // psi <= 0 <= phi, so phi - psi is the sum of the terms' magnitudes
  // (constants.h says what each allowance stands for).
  e.err_bound = (e.phi - e.psi) * kTermErrorWeight + sums.bound_sum + (rhoinv + rhoinv) +
                std::fabs(origin_term) * kOriginTermErrorWeight + std::fabs(tau) * e.df;
  e.converged = e.err_bound * kEpsilon >= std::fabs(e.f);
  return e;
}

// The sign of f at the midpoint picks the half that holds the root. The first
// estimate is the root of the model in which d_i and d_{i+1} are exact and
// every other term, with 1/rho, is frozen at its midpoint value M.
InteriorState start_from_midpoint(index_t lower_pole, const double* d, const double* z,
                                  double rhoinv, double lower, double upper) {
  const index_t ip = lower_pole + 1;
  const double gap = d[ip] - d[lower_pole];
  const double h = 0.5 * gap;
  const double delta_i = (d[lower_pole] - d[lower_pole]) - h;
  const double delta_ip = (d[ip] - d[lower_pole]) - h;

  InteriorState s{};
  s.lower_pole = lower_pole;
  s.gap = gap;
  const double M = (lower + rhoinv) + upper;
  const double zi2 = z[lower_pole] * z[lower_pole];
  const double zi12 = z[ip] * z[ip];
  const double w_mid = (zi2 / delta_i + M) + zi12 / delta_ip;

  if (w_mid > 0.0) {
    // Origin d_i: M tau^2 - b tau + p = 0.
    const double b = (gap * M + zi2) + zi12;
    const double p = gap * zi2;
    const double root = std::sqrt(std::fabs(b * b - (4.0 * p) * M));
    s.tau_start = (b > 0.0) ? (p + p) / (b + root) : (b - root) / (M + M);
    s.origin_left = true;
    s.k = lower_pole;
    s.tau_low = 0.0;
    s.tau_high = h;
  } else {
    // Origin d_{i+1}: M tau^2 + b tau - p = 0.
    const double b = (gap * M - zi2) - zi12;
    const double p = gap * zi12;
    const double root = std::sqrt(std::fabs(b * b + (4.0 * p) * M));
    s.tau_start = (b < 0.0) ? (p + p) / (b - root) : -((b + root) / (M + M));
    s.origin_left = false;
    s.k = ip;
    s.tau_low = -h;
    s.tau_high = 0.0;
  }
  s.tau = s.tau_start;
  return s;
}

void choose_model(InteriorState& s, index_t n) {
  // The three-pole model needs a pole on both sides of the origin. It pays
  // when the poles other than the origin pull f towards the root's far side.
  const bool has_both_neighbours = s.k > 0 && s.k < n - 1;
  s.three_pole = has_both_neighbours && (s.origin_left ? s.e.v < 0.0 : s.e.v > 0.0);
  s.switched = false;
  s.evaluation = 1;
}

double next_correction(InteriorState& s, const double* d, const double* z,
                       const NearDistances& near, double rhoinv) {
  const InteriorEvaluation& e = s.e;
  const double tau = s.tau;
  if (e.f <= 0.0) {
    s.tau_low = (s.tau_low > tau) ? s.tau_low : tau;
  } else {
    s.tau_high = (s.tau_high < tau) ? s.tau_high : tau;
  }

  const index_t iter = s.evaluation + 1;
  const bool fitting = (iter == 2) ? false : s.switched;
  double eta = s.three_pole ? three_pole_correction(iter, fitting, s, d, z, near.poles, rhoinv)
                            : two_pole_correction(fitting, s, z, near.at_i, near.at_ip);

  // A useful correction has the sign opposite to w; a zero or wrong-signed
  // one is replaced by a Newton step.
  if (e.f * eta >= 0.0) eta = -(e.f / e.df);

  // Keep the estimate in the bracket: halfway to the end on the root's side.
  // A correction that came out non-finite while f itself is finite is sent
  // the same way. That happens when a tiny weight z_k lets the first
  // estimate land within ~1e-300 of the origin pole although the root lies
  // far from it: the three-pole step then scales its poles up by 2^680 for
  // the pole's sake, and its products overflow on the way to the distant
  // zero. Halving towards the bracket end leaves the pole's neighbourhood,
  // and the next models converge from there. (A NaN f, from NaN data,
  // keeps passing through.)
  double t = eta + tau;
  const bool unusable = !std::isfinite(eta) && std::isfinite(e.f);
  if (t > s.tau_high || t < s.tau_low || unusable) {
    eta = (e.f < 0.0) ? (s.tau_high - tau) * 0.5 : (s.tau_low - tau) * 0.5;
    t = tau + eta;
  }
  s.tau = t;
  return eta;
}

void record_evaluation(InteriorState& s, const InteriorEvaluation& e) {
  const index_t iter = s.evaluation + 1;
  const double f_prev = s.e.f;
  s.e = e;
  // Switch the fitting when f has not fallen to a tenth of its magnitude
  // with the same sign, i.e. when the current fitting converges slowly.
  const double tenth = std::fabs(f_prev) / kSwitchDivisor;
  if (iter == 2) {
    s.switched = s.origin_left ? (tenth < -e.f) : (tenth < e.f);
  } else if (f_prev * e.f > 0.0 && std::fabs(e.f) > tenth) {
    s.switched = !s.switched;
  }
  s.evaluation = iter;
}

}  // namespace sorvenat
