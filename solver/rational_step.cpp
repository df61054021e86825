// Three-pole rational step.
//
// The poles arrive as distances from the caller's current estimate, so x = 0
// is that estimate and the zero found is the caller's correction. When the
// zero lies extremely close to a bracketing pole, the distances are tiny and
// the model's terms w/(p - x) and their squares and cubes would overflow or
// lose everything to underflow; the poles, weights and x are then scaled up
// by a power of two (exact both ways) before the iteration.
#include "solver/rational_step.h"

#include <cmath>

#include "solver/constants.h"
#include "solver/step_scaling.h"

namespace sorvenat {
namespace {

// Corrections per call. Each fits the value and the first two derivatives
// of g, so the iteration converges with order three once it is near the
// zero, and a few corrections suffice; the limit only ends a call whose
// model iterates stall (the caller's own safeguards then take over from the
// last iterate).
constexpr int kMaxStepCorrections = 19;

// Weight of the stopping test |G| <= eps (8 (E |x| + |f_init|) + |x| G').
// G = f_init + x sum_k v_k / ((q_k - x) q_k) is formed with seven roundings
// on each term's way (q_k - x, the reciprocal, the product with v_k, the
// division by q_k, two additions, the product with x) and one more as it
// is added to f_init; eight units of E |x| + |f_init| cover them. |x| G' is
// what one rounding of x itself moves G by.
constexpr double kStepErrorWeight = 8.0;

double largest_magnitude(double a, double b, double c) {
  double m = a;
  if (m < b) m = b;
  if (m < c) m = c;
  return m;
}

// Root of a x^2 - b x + g = 0 nearest zero, after dividing the coefficients by
// the largest magnitude among (first, second, third) to keep their squares in
// range; the form chosen for the sign of b has no cancellation.
double small_quadratic_root(double a, double b, double g, double scale) {
  a = a / scale;
  b = b / scale;
  g = g / scale;
  if (a == 0.0) return g / b;
  const double r = std::sqrt(std::fabs(b * b - (4.0 * g) * a));
  return (b <= 0.0) ? (b - r) / (2.0 * a) : (2.0 * g) / (b + r);
}

// Starting guess: the outer pole is folded into the constant at the bracket's
// midpoint, and the two bracketing poles are kept exact.
double initial_guess(bool left, double c, const double* p, const double* w, double f_init) {
  double alpha;
  double beta;
  double gamma;
  if (left) {
    alpha = w[0] / ((p[0] - p[1]) - (p[2] - p[1]) * 0.5) + c;
    beta = ((p[1] + p[2]) * alpha + w[1]) + w[2];
    gamma = ((p[1] * alpha) * p[2] + w[1] * p[2]) + p[1] * w[2];
  } else {
    alpha = w[2] / ((p[2] - p[1]) - (p[0] - p[1]) * 0.5) + c;
    beta = ((p[0] + p[1]) * alpha + w[0]) + w[1];
    gamma = ((p[0] * alpha) * p[1] + p[1] * w[0]) + p[0] * w[1];
  }
  const double scale = largest_magnitude(std::fabs(alpha), std::fabs(beta), std::fabs(gamma));
  const double x0 = small_quadratic_root(alpha, beta, gamma, scale);

  // Keep the guess only if the full model is strictly smaller there.
  const double g0 = ((c + w[0] / (p[0] - x0)) + w[1] / (p[1] - x0)) + w[2] / (p[2] - x0);
  return (std::fabs(g0) >= std::fabs(f_init)) ? 0.0 : x0;
}

// The model and its derivatives at x, on the scaled poles q and weights v.
// g is formed as f_init + x sum v/((q - x) q), which is g(x) - g(0) added to
// g(0) and so never cancels the constant against the pole terms.
struct ModelValue {
  double g;        // g(x)
  double dg;       // sum v/(q - x)^2
  double ddg;      // sum v/(q - x)^3, half the second derivative
  double err_sum;  // sum |v/((q - x) q)|, for the error bound
};

ModelValue evaluate_model(const double* q, const double* v, double x, double f_init) {
  double r[3];
  double t[3];
  for (int k = 0; k < 3; ++k) {
    r[k] = 1.0 / (q[k] - x);
    t[k] = v[k] * r[k];
  }
  double sum = 0.0;
  double dg = 0.0;
  double ddg = 0.0;
  double err_sum = 0.0;
  for (int k = 0; k < 3; ++k) {
    sum = sum + t[k] / q[k];
    dg = dg + t[k] * r[k];
    ddg = ddg + r[k] * (t[k] * r[k]);
    err_sum = err_sum + std::fabs(t[k] / q[k]);
  }
  return {sum * x + f_init, dg, ddg, err_sum};
}

}  // namespace

double rational_step(index_t iter, bool origin_left, double c, const double* poles,
                     const double* weights, double f_init) {
  const bool left = origin_left;
  const double f0 = f_init;

  const double x0 = (iter == 2) ? initial_guess(left, c, poles, weights, f0) : 0.0;

  // Indices of the bracketing pair (lower, upper).
  const int lo = left ? 1 : 0;
  const int hi = left ? 2 : 1;

  const double dist_lo = std::fabs(poles[lo] - x0);
  const double dist_hi = std::fabs(poles[hi] - x0);
  const double dist = (dist_hi < dist_lo) ? dist_hi : dist_lo;

  double factor = 1.0;
  double scale_back = 1.0;
  bool scaled = false;
  if (dist <= kStepScaleSquared) {
    factor = kStepScaleSquaredInverse;
    scale_back = kStepScaleSquared;
    scaled = true;
  } else if (dist <= kStepScale) {
    factor = kStepScaleInverse;
    scale_back = kStepScale;
    scaled = true;
  }

  // The poles and weights as the iteration uses them: scaled or plain copies.
  double scaled_poles[3];
  double scaled_weights[3];
  double x = x0;
  if (scaled) {
    for (int k = 0; k < 3; ++k) {
      scaled_poles[k] = poles[k] * factor;
      scaled_weights[k] = weights[k] * factor;
    }
    x = x0 * factor;
  } else {
    for (int k = 0; k < 3; ++k) {
      scaled_poles[k] = poles[k];
      scaled_weights[k] = weights[k];
    }
  }
  const double* q = scaled_poles;
  const double* v = scaled_weights;

  ModelValue m = evaluate_model(q, v, x, f0);
  if (m.g != 0.0) {
    for (int correction = 1;; ++correction) {
      // Fit P + Q/(dl - e) + R/(du - e) to g, g' and g''/2 at x; its zero
      // condition multiplied out is alpha e^2 - beta e + gamma = 0.
      const double dl = q[lo] - x;
      const double du = q[hi] - x;
      const double h = dl * du;
      const double alpha = (m.g - (dl + du) * m.dg) + m.ddg * h;
      const double beta = m.g * (dl + du) - m.dg * h;
      const double gamma = m.g * h;
      const double scale = largest_magnitude(std::fabs(gamma), std::fabs(alpha), std::fabs(beta));
      double step = small_quadratic_root(alpha, beta, gamma, scale);

      // g increases between the poles: a useful step opposes the sign of g.
      if (m.g * step >= 0.0) step = -m.g / m.dg;

      // Never reach or pass a bracketing pole: go halfway to it instead.
      const double y = x + step;
      if (step > 0.0 && y >= q[hi]) step = (q[hi] - x) * 0.5;
      if (step < 0.0 && y <= q[lo]) step = (q[lo] - x) * 0.5;

      x = x + step;
      m = evaluate_model(q, v, x, f0);

      const double ax = std::fabs(x);
      const double bound = (m.err_sum * ax + std::fabs(f0)) * kStepErrorWeight + ax * m.dg;
      if (bound * kEpsilon >= std::fabs(m.g)) break;
      if (correction == kMaxStepCorrections) break;
    }
  }

  return scaled ? x * scale_back : x;
}

}  // namespace sorvenat
