// Largest root: a safeguarded iteration on two-pole rational models.
//
// The estimate is measured from the largest pole, lambda = d_n + tau, so that
// the distances delta_j = d_j - lambda are carried directly and never formed
// by subtracting two nearly equal numbers near the root. Every correction eta
// is subtracted from every delta_j in place.
#include "solver/largest_root.h"

#include <cmath>

#include "solver/bracket_search.h"
#include "solver/constants.h"

namespace sorvenat {
namespace {

// f and its rounding-error bound at the current delta. The poles below d_n
// (psi, dpsi) are summed in ascending j; the origin pole's term (phi, dphi)
// is kept apart, since it dominates near the root.
struct LargestRootEvaluation {
  double psi;
  double dpsi;
  double phi;
  double dphi;
  double f;
  double err_bound;
  bool converged;
};

LargestRootEvaluation evaluate(index_t n, const double* z, const double* delta, double rhoinv,
                               double tau) {
  LargestRootEvaluation e;
  e.psi = 0.0;
  e.dpsi = 0.0;
  double running = 0.0;  // sum of the partial sums of psi, for the error bound
  for (index_t j = 0; j < n - 1; ++j) {
    const double t = z[j] / delta[j];
    e.psi = e.psi + z[j] * t;
    e.dpsi = e.dpsi + t * t;
    running = running + e.psi;
  }
  const double t = z[n - 1] / delta[n - 1];
  e.phi = z[n - 1] * t;
  e.dphi = t * t;
  e.f = e.psi + (rhoinv + e.phi);
  // Every term is negative here, so -(psi + phi) is the sum of their
  // magnitudes and -phi + rhoinv that of the last two addends of w
  // (constants.h says what each allowance stands for).
  e.err_bound = -(e.psi + e.phi) * kTermErrorWeight + std::fabs(running) - e.phi + rhoinv +
                std::fabs(tau) * (e.dpsi + e.dphi);
  e.converged = e.err_bound * kEpsilon >= std::fabs(e.f);
  return e;
}

// f at the current delta summed with compensation (Neumaier: each
// addition's rounding error carried in a second sum). Tightening the root
// to the last bits needs f's sign right, and the plain recursive sum can be
// off by about n eps times its largest term, more than f itself near the
// root when a heavy weight comes first and many light ones follow it.
double compensated_f(index_t n, const double* z, const double* delta, double rhoinv) {
  double sum = rhoinv;
  double carried = 0.0;
  for (index_t j = 0; j < n; ++j) {
    const double term = z[j] * (z[j] / delta[j]);
    const double next = sum + term;
    carried =
        carried + (std::fabs(sum) >= std::fabs(term) ? (sum - next) + term : (term - next) + sum);
    sum = next;
  }
  return sum + carried;
}

// First estimate: the root of the model in which d_{n-1} and d_n are exact
// and every other term of f (with 1/rho) is frozen at its value K at the
// midpoint tau = rho/2:  K - z_{n-1}^2/(del + tau) - z_n^2/tau = 0, that is
// K tau^2 - a tau - b = 0. The sign of f at the midpoint picks the half of
// (0, rho] that brackets the root.
struct LargestRootStart {
  double tau_start;
  double tau_low;
  double tau_high;
};

LargestRootStart first_estimate(index_t n, const double* d, const double* z, double* delta,
                                double rho, double rhoinv) {
  const double h = rho * 0.5;
  const double dn = d[n - 1];
  for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - dn) - h;

  double K = 0.0;
  for (index_t j = 0; j < n - 2; ++j) K = K + (z[j] * z[j]) / delta[j];
  K = K + rhoinv;
  const double zlo2 = z[n - 2] * z[n - 2];
  const double zhi2 = z[n - 1] * z[n - 1];
  const double w_mid = (zlo2 / delta[n - 2] + K) + zhi2 / delta[n - 1];

  const double del = dn - d[n - 2];
  const double a = (-(K * del) + zlo2) + zhi2;
  const double b = del * zhi2;
  // Positive root of K tau^2 - a tau - b; the form chosen for the sign of a
  // adds two numbers of the same sign.
  const auto model_root = [&] {
    const double s = std::sqrt(a * a + (4.0 * b) * K);
    return (a < 0.0) ? (b + b) / (s - a) : (a + s) / (K + K);
  };

  if (w_mid <= 0.0) {
    // Root in [rho/2, rho]. When the frozen model is still <= 0 at tau = rho
    // its root lies at or beyond the bracket's end: start there.
    const bool model_negative_at_rho = K <= zlo2 / (rho + del) + zhi2 / rho;
    return {model_negative_at_rho ? rho : model_root(), h, rho};
  }
  return {model_root(), 0.0, h};
}

// Half-width, relative to tau, of the bracket in which tightening searches:
// the iteration's stopping test leaves an error of a few hundred eps, and
// 2^-40 = 2^13 eps leaves room for it. The search checks both ends and
// falls back to (0, rho sum z_j^2] when one of them does not bound the root.
constexpr double kTightenWidth = 0x1p-40;

}  // namespace

LargestRootEnd largest_root(index_t n, const double* d, const double* z, double* delta, double rho,
                            double rhoinv, double* lam) {
  const LargestRootStart start = first_estimate(n, d, z, delta, rho, rhoinv);
  double tau_low = start.tau_low;
  double tau_high = start.tau_high;
  double tau = start.tau_start;
  const double dn = d[n - 1];
  for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - dn) - start.tau_start;

  LargestRootEvaluation e = evaluate(n, z, delta, rhoinv, tau);
  for (index_t evaluation = 1; evaluation < kMaxEvaluations && !e.converged; ++evaluation) {
    // f increases with tau: w > 0 means the estimate lies right of the root.
    if (e.f <= 0.0) {
      tau_low = (tau_low > tau) ? tau_low : tau;
    } else {
      tau_high = (tau_high < tau) ? tau_high : tau;
    }

    // Two-pole model alpha + s1/(delta_{n-1} - eta) + s2/(delta_n - eta) with
    // s1 = dpsi delta_{n-1}^2 and s2 = dphi delta_n^2, matching w and the
    // slope dpsi + dphi at eta = 0, multiplied out: alpha eta^2 - beta eta +
    // gamma = 0.
    const double dlo = delta[n - 2];
    const double dhi = delta[n - 1];
    double alpha = (e.f - e.dpsi * dlo) - e.dphi * dhi;
    const double beta = (dhi + dlo) * e.f - (e.dpsi + e.dphi) * (dlo * dhi);
    const double gamma = (dlo * dhi) * e.f;

    double eta = 0.0;
    bool solved = false;
    if (evaluation == 1) {
      if (alpha < 0.0) alpha = std::fabs(alpha);
      if (alpha == 0.0) {
        eta = tau_high - tau;
        solved = true;
      }
    }
    if (!solved) {
      const double s = std::sqrt(std::fabs(beta * beta - (4.0 * gamma) * alpha));
      eta = (beta >= 0.0) ? (beta + s) / (alpha + alpha) : (gamma + gamma) / (beta - s);
    }

    // A useful correction has the sign opposite to w; otherwise Newton.
    if (e.f * eta > 0.0) eta = -(e.f / (e.dpsi + e.dphi));

    // Keep the estimate in the bracket: halfway to the end on the root's side.
    double t = eta + tau;
    if (t > tau_high || t < tau_low) {
      eta = (e.f < 0.0) ? (tau_high - tau) * 0.5 : (tau_low - tau) * 0.5;
      t = tau + eta;
    }
    for (index_t j = 0; j < n; ++j) delta[j] = delta[j] - eta;
    tau = t;

    e = evaluate(n, z, delta, rhoinv, tau);
  }
  *lam = tau + dn;
  return {{tau, tau_low, tau_high}, met_with_finite_bound(e.converged, e.err_bound)};
}

bool finish_largest_root(index_t n, const double* d, const double* z, double* delta, double rho,
                         double rhoinv, LargestRootEnd& end, double* lam) {
  if (end.converged) return true;
  const double dn = d[n - 1];
  const auto evaluate_at = [&](double tau) {
    for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - dn) - tau;
    const LargestRootEvaluation e = evaluate(n, z, delta, rhoinv, tau);
    return SearchEvaluation{e.f, e.dpsi + e.dphi, met_with_finite_bound(e.converged, e.err_bound)};
  };

  // The root lies in (0, rho * sum z_j^2], the trace of the rank-one term
  // bounding it (rho alone bounds it only while sum z_j^2 <= 1); the
  // doubling guards against the rounding of that sum.
  double weight = 0.0;
  for (index_t j = 0; j < n; ++j) weight = weight + z[j] * z[j];
  const double trace = rho * weight;
  const double largest = std::numeric_limits<double>::max();
  double low = 0.0;
  double high = trace > rho ? (trace < largest ? trace : largest) : rho;
  for (;;) {
    const SearchEvaluation e = evaluate_at(high);
    if (e.f >= 0.0) break;
    if (std::isnan(e.f) || high > 0.5 * largest) {
      *lam = std::numeric_limits<double>::quiet_NaN();
      return false;
    }
    low = high;
    high = high + high;
  }
  Bracket bracket = end.bracket;
  if (!search_in_bracket(bracket, low, high, evaluate_at)) {
    *lam = std::numeric_limits<double>::quiet_NaN();
    return false;
  }
  end.bracket.tau = bracket.tau;
  *lam = bracket.tau + dn;
  return true;
}

void tighten_largest_root(index_t n, const double* d, const double* z, double rho, double* delta,
                          RootOrigin& origin, double* lam) {
  const double dn = d[n - 1];
  const double rhoinv = 1.0 / rho;
  const auto evaluate_at = [&](double tau) {
    for (index_t j = 0; j < n; ++j) delta[j] = (d[j] - dn) - tau;
    const LargestRootEvaluation e = evaluate(n, z, delta, rhoinv, tau);
    const double f = compensated_f(n, z, delta, rhoinv);
    // Never "converged": the search runs until f changes sign between
    // adjacent doubles.
    return SearchEvaluation{f, e.dpsi + e.dphi, f == 0.0};
  };
  double weight = 0.0;
  for (index_t j = 0; j < n; ++j) weight = weight + z[j] * z[j];
  const double trace = rho * weight;
  const double largest = std::numeric_limits<double>::max();
  const double high = trace > rho ? (trace < largest ? trace : largest) : rho;
  const double tau = origin.tau;
  Bracket bracket{tau, tau - tau * kTightenWidth, tau + tau * kTightenWidth};
  if (!(tau > 0.0) || !search_in_bracket(bracket, 0.0, high, evaluate_at)) return;
  origin.tau = bracket.tau;
  *lam = bracket.tau + dn;
}

}  // namespace sorvenat
