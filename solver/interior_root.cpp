// Interior root: a safeguarded iteration on two- or three-pole rational models.
//
// The estimate is measured from the pole at the end of (d_i, d_{i+1}) nearer
// the root, lambda = d_k + tau, and the distances delta_j = d_j - lambda are
// carried and corrected in place: the distance to the nearest pole, which
// decides the accuracy of the eigenvector, is then never the difference of
// two nearly equal numbers.
#include "interior_root.h"

#include <cmath>

#include "constants.h"
#include "rational_step.h"

namespace sorvenat {
namespace {

// The weights of the three-pole model handed to rational_step.
double weights[3];

// f split around the origin pole k: psi (poles below, ascending j) and phi
// (poles above, descending j), each sum starting with its smallest terms
// far from the origin.
struct InteriorEvaluation {
  double psi;
  double dpsi;
  double phi;
  double dphi;
  double v;          // f without the origin pole's term
  double tk;         // z_k / delta_k
  double dw;         // slope of f
  double w;          // f
  double err_bound;  // rounding-error bound for w
  bool converged;
};

InteriorEvaluation evaluate(index_t n, index_t k, const double* z, const double* delta,
                            double rhoinv, double tau) {
  InteriorEvaluation e;
  e.psi = 0.0;
  e.dpsi = 0.0;
  double bound_sum = 0.0;
  for (index_t j = 0; j < k; ++j) {
    const double t = z[j] / delta[j];
    e.psi = e.psi + z[j] * t;
    e.dpsi = e.dpsi + t * t;
    bound_sum = bound_sum + e.psi;
  }
  bound_sum = std::fabs(bound_sum);
  e.phi = 0.0;
  e.dphi = 0.0;
  for (index_t j = n - 1; j > k; --j) {
    const double t = z[j] / delta[j];
    e.phi = e.phi + z[j] * t;
    e.dphi = e.dphi + t * t;
    bound_sum = bound_sum + e.phi;
  }
  e.v = (rhoinv + e.phi) + e.psi;
  e.tk = z[k] / delta[k];
  e.dw = (e.dpsi + e.dphi) + e.tk * e.tk;
  const double origin_term = e.tk * z[k];
  e.w = e.v + origin_term;
  e.err_bound = (e.phi - e.psi) * 8.0 + bound_sum + (rhoinv + rhoinv) +
                std::fabs(origin_term) * 3.0 + std::fabs(tau) * e.dw;
  e.converged = e.err_bound * kEpsilon >= std::fabs(e.w);
  return e;
}

// Where the root starts: the origin pole, the half-interval that brackets it,
// and the first estimate.
struct InteriorStart {
  bool origin_left;
  index_t k;  // 0-based index of the origin pole
  double tau0;
  double tau_low;
  double tau_high;
};

// The sign of f at the midpoint picks the half that holds the root. The first
// estimate is the root of the model in which d_i and d_{i+1} are exact and
// every other term, with 1/rho, is frozen at its midpoint value M.
InteriorStart first_estimate(index_t n, index_t ii, const double* d, const double* z, double* delta,
                             double rhoinv) {
  const index_t ip = ii + 1;
  const double del = d[ip] - d[ii];
  const double h = 0.5 * del;
  for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - d[ii]) - h;

  double lower = 0.0;
  for (index_t j = 0; j < ii; ++j) lower = lower + (z[j] * z[j]) / delta[j];
  double upper = 0.0;
  for (index_t j = n - 1; j > ip; --j) upper = upper + (z[j] * z[j]) / delta[j];
  const double M = (lower + rhoinv) + upper;
  const double zi2 = z[ii] * z[ii];
  const double zi12 = z[ip] * z[ip];
  const double w_mid = (zi2 / delta[ii] + M) + zi12 / delta[ip];

  if (w_mid > 0.0) {
    // Origin d_i: M tau^2 - b tau + p = 0.
    const double b = (del * M + zi2) + zi12;
    const double p = del * zi2;
    const double s = std::sqrt(std::fabs(b * b - (4.0 * p) * M));
    const double tau0 = (b > 0.0) ? (p + p) / (b + s) : (b - s) / (M + M);
    return {true, ii, tau0, 0.0, h};
  }
  // Origin d_{i+1}: M tau^2 + b tau - p = 0.
  const double b = (del * M - zi2) - zi12;
  const double p = del * zi12;
  const double s = std::sqrt(std::fabs(b * b + (4.0 * p) * M));
  const double tau0 = (b < 0.0) ? (p + p) / (b - s) : -((b + s) / (M + M));
  return {false, ip, tau0, -h, 0.0};
}

// Correction from the three-pole model on d_{k-1}, d_k, d_{k+1}. The origin
// pole keeps its exact weight z_k^2; the neighbours share the rest of the
// slope according to the fitting chosen by `switched`.
double three_pole_correction(index_t iter, bool origin_left, bool switched, index_t k,
                             const double* d, const double* z, double* delta, double rhoinv,
                             const InteriorEvaluation& e) {
  const double X = (e.psi + rhoinv) + e.phi;
  const double below = delta[k - 1];
  const double above = delta[k + 1];
  double c;
  if (switched) {
    c = (X - e.dpsi * below) - e.dphi * above;
    weights[0] = (below * below) * e.dpsi;
    weights[2] = (above * above) * e.dphi;
  } else if (origin_left) {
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

  const logical_t left_flag = origin_left ? kTrue : kFalse;
  double eta;
  rational_step(&iter, &left_flag, &c, &delta[k - 1], weights, &e.w, &eta);
  return eta;
}

// Correction from the two-pole model on d_i and d_{i+1}, solved in closed
// form: alpha + s_i/(delta_i - eta) + s_{i+1}/(delta_{i+1} - eta) = 0 with
// value w and slope dw at eta = 0, multiplied out to alpha eta^2 - beta eta
// + gamma = 0.
double two_pole_correction(bool origin_left, bool switched, index_t ii, double del, const double* z,
                           const double* delta, const InteriorEvaluation& e) {
  const double di = delta[ii];
  const double di1 = delta[ii + 1];
  const double uk = e.tk * e.tk;  // the origin pole's own slope term
  double alpha;
  double dpsi_s = 0.0;
  double dphi_s = 0.0;
  if (switched) {
    // Each pole of the interval carries the whole slope of its side.
    dpsi_s = origin_left ? e.dpsi + uk : e.dpsi;
    dphi_s = origin_left ? e.dphi : e.dphi + uk;
    alpha = (e.w - di * dpsi_s) - dphi_s * di1;
  } else if (origin_left) {
    alpha = (e.w - e.dw * di1) + del * uk;
  } else {
    alpha = (e.w - di * e.dw) - del * uk;
  }
  double beta = (di + di1) * e.w - e.dw * (di * di1);
  const double gamma = (di * di1) * e.w;

  if (alpha == 0.0) {
    // Then beta is the sum of the model's two weights; when it too came out
    // as 0, form that sum directly.
    if (beta == 0.0) {
      if (switched) {
        beta = (di * di) * dpsi_s + (di1 * di1) * dphi_s;
      } else if (origin_left) {
        beta = z[ii] * z[ii] + (di1 * di1) * (e.dpsi + e.dphi);
      } else {
        beta = z[ii + 1] * z[ii + 1] + (di * di) * (e.dpsi + e.dphi);
      }
    }
    return gamma / beta;
  }
  const double s = std::sqrt(std::fabs(beta * beta - (4.0 * gamma) * alpha));
  return (beta <= 0.0) ? (beta - s) / (alpha + alpha) : (gamma + gamma) / (beta + s);
}

}  // namespace

void interior_root(index_t n, index_t i, const double* d, const double* z, double* delta,
                   double rhoinv, double* lam) {
  const index_t ii = i - 1;
  const InteriorStart start = first_estimate(n, ii, d, z, delta, rhoinv);
  const bool origin_left = start.origin_left;
  const index_t k = start.k;
  const double del = d[ii + 1] - d[ii];
  double tau_low = start.tau_low;
  double tau_high = start.tau_high;
  double tau = start.tau0;
  for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - d[k]) - start.tau0;

  InteriorEvaluation e = evaluate(n, k, z, delta, rhoinv, tau);

  // The three-pole model needs a pole on both sides of the origin. It pays
  // when the poles other than the origin pull f towards the root's far side.
  const bool has_both_neighbours = k > 0 && k < n - 1;
  const bool three_pole = has_both_neighbours && (origin_left ? e.v < 0.0 : e.v > 0.0);
  bool switched = false;

  for (index_t evaluation = 1; evaluation < kMaxEvaluations && !e.converged; ++evaluation) {
    if (e.w <= 0.0) {
      tau_low = (tau_low > tau) ? tau_low : tau;
    } else {
      tau_high = (tau_high < tau) ? tau_high : tau;
    }

    const index_t iter = evaluation + 1;
    const bool fitting = (iter == 2) ? false : switched;
    double eta = three_pole
                     ? three_pole_correction(iter, origin_left, fitting, k, d, z, delta, rhoinv, e)
                     : two_pole_correction(origin_left, fitting, ii, del, z, delta, e);

    // A useful correction has the sign opposite to w; a zero or wrong-signed
    // one is replaced by a Newton step.
    if (e.w * eta >= 0.0) eta = -(e.w / e.dw);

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
    const bool unusable = !std::isfinite(eta) && std::isfinite(e.w);
    if (t > tau_high || t < tau_low || unusable) {
      eta = (e.w < 0.0) ? (tau_high - tau) * 0.5 : (tau_low - tau) * 0.5;
      t = tau + eta;
    }
    for (index_t j = 0; j < n; ++j) delta[j] = delta[j] - eta;
    tau = t;

    const double w_prev = e.w;
    e = evaluate(n, k, z, delta, rhoinv, tau);

    // Switch the fitting when f has not fallen to a tenth of its magnitude
    // with the same sign, i.e. when the current fitting converges slowly.
    const double tenth = std::fabs(w_prev) / 10.0;
    if (iter == 2) {
      switched = origin_left ? (tenth < -e.w) : (tenth < e.w);
    } else if (w_prev * e.w > 0.0 && std::fabs(e.w) > tenth) {
      switched = !switched;
    }
  }
  *lam = tau + d[k];
}

}  // namespace sorvenat
