// The iteration: a two-pole rational model in mu = sigma^2 - p_k^2 on the
// root's gap (one pole and a constant above the last pole), safeguarded by
// the bracket that every evaluation narrows.
#include "svd/singular_roots.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

#include "driver/parallel_for.h"
#include "solver/constants.h"

namespace sorvenat::svd {
namespace {

// At most this many evaluations per root: the model converges in a handful
// once it fits; the rest is room for bisection from a bracket of any width
// (about 64 halvings of the exponent and 53 of the mantissa).
constexpr int kMaxEvaluations = 240;

struct Evaluation {
  double f = 0.0;
  double dpsi = 0.0;  // slope in mu of the terms j <= split
  double dphi = 0.0;  // of the terms j > split
  double error = 0.0;
};

// f at sigma = p_k + tau, the slopes split after pole `split`. The error
// bound: kTermErrorWeight eps per unit of each term (its distance is two
// subtractions and a product, then a division), eps per unit of each
// partial sum, and one rounding of tau moving f by eps |tau| df/dtau.
// The reciprocals of the distances come first, in a loop of their own
// (`inverse`, one per pole): entry by entry it has no carried sum, so it
// runs on the vector units, and the divisions were most of the time of a
// loop that also carried the sums. Each sum still adds its terms in
// ascending j.
Evaluation evaluate(std::span<const double> p, std::span<const double> w2, double rhoinv,
                    const RootOrigin& root, std::size_t split, std::span<double> inverse) {
  const double pk = p[static_cast<std::size_t>(root.k)];
  const double tau = root.tau;
  for (std::size_t j = 0; j < p.size(); ++j) {
    // One division per term (the evaluations are most of a core's time);
    // the reciprocal's rounding is within kTermErrorWeight's allowance.
    inverse[j] = 1.0 / (((p[j] - pk) - tau) * ((p[j] + pk) + tau));
  }
  Evaluation e;
  double psi = 0.0;
  double phi = 0.0;
  double partial = 0.0;
  const std::size_t below = std::min(split + 1, p.size());
  for (std::size_t j = 0; j < below; ++j) {
    const double term = w2[j] * inverse[j];
    psi += term;
    e.dpsi += term * inverse[j];
    partial += std::fabs(psi);
  }
  for (std::size_t j = below; j < p.size(); ++j) {
    const double term = w2[j] * inverse[j];
    phi += term;
    e.dphi += term * inverse[j];
    partial += std::fabs(phi);
  }
  e.f = (rhoinv + psi) + phi;
  const double sigma = root_value(p, root);
  e.error = kEpsilon * (kTermErrorWeight * (rhoinv + std::fabs(psi) + phi) + partial +
                        2.0 * std::fabs(root.tau) * sigma * (e.dpsi + e.dphi));
  return e;
}

// The correction of mu from the model c + s/(da - eta) + S/(db - eta) = 0
// (s = dpsi da^2, S = dphi db^2, c the rest of f) on (da, db); NaN when the
// model has no root there. Multiplied out: c eta^2 - B eta + da db f = 0.
double two_pole_correction(const Evaluation& e, double da, double db) {
  const double c = (e.f - e.dpsi * da) - e.dphi * db;
  const double b = c * (da + db) + e.dpsi * da * da + e.dphi * db * db;
  const double g = da * db * e.f;
  const double disc = b * b - 4.0 * c * g;
  if (!(disc >= 0.0)) return std::nan("");
  const double q = 0.5 * (b + std::copysign(std::sqrt(disc), b));
  const double first = g / q;
  if (first > da && first < db) return first;
  const double second = q / c;
  return second > da && second < db ? second : std::nan("");
}

// Above the last pole: c + s/(da - eta) = 0, s = dpsi da^2.
double one_pole_correction(const Evaluation& e, double da) {
  const double c = e.f - e.dpsi * da;
  return c > 0.0 ? da + e.dpsi * da * da / c : std::nan("");
}

// A point strictly inside (lo, hi), geometric when the ends differ in
// exponent by much (a root next to its pole is reached in a few dozen
// halvings of the exponent, not a thousand of the value).
double bisection(double lo, double hi) {
  if (lo > 0.0 && hi > 16.0 * lo) return std::sqrt(lo * hi);
  if (hi < 0.0 && lo < 16.0 * hi) return -std::sqrt(lo * hi);
  if (lo == 0.0 && hi > 0x1p-900) return hi * 0x1p-20;  // far below hi, fast towards 0
  if (hi == 0.0 && lo < -0x1p-900) return lo * 0x1p-20;
  return 0.5 * (lo + hi);
}

}  // namespace

double pole_distance(std::span<const double> p, const RootOrigin& root, index_t j) {
  const auto k = static_cast<std::size_t>(root.k);
  return (p[static_cast<std::size_t>(j)] - p[k]) - root.tau;
}

double squared_distance(std::span<const double> p, const RootOrigin& root, index_t j) {
  const auto k = static_cast<std::size_t>(root.k);
  const double pj = p[static_cast<std::size_t>(j)];
  return ((pj - p[k]) - root.tau) * ((pj + p[k]) + root.tau);
}

RootOrigin singular_root(std::span<const double> p, std::span<const double> w2, double rhoinv,
                         index_t i) {
  const auto n = p.size();
  const auto ii = static_cast<std::size_t>(i);
  const bool last = ii + 1 == n;
  RootOrigin root{i, 0.0};
  std::vector<double> inverse(n);
  double lo = 0.0;
  double hi = 0.0;
  if (last) {
    // sigma^2 <= p_last^2 + sum w^2 / rhoinv (the trace bound of the rank-one term).
    double total = 0.0;
    for (const double x : w2) total += x;
    total /= rhoinv;
    hi = total / (p[ii] + std::sqrt(p[ii] * p[ii] + total));
    root.tau = hi;
  } else {
    const double half = 0.5 * (p[ii + 1] - p[ii]);
    const Evaluation middle = evaluate(p, w2, rhoinv, {i, half}, ii, inverse);
    if (middle.f >= 0.0) {
      hi = half;
      root.tau = half;
    } else {
      root.k = i + 1;
      lo = (p[ii] - p[ii + 1]) + half;
      root.tau = lo;
    }
  }
  const double pk = p[static_cast<std::size_t>(root.k)];
  Evaluation e = evaluate(p, w2, rhoinv, root, ii, inverse);
  for (int count = 1; count < kMaxEvaluations; ++count) {
    if (!(std::fabs(e.f) > e.error)) break;  // converged (or NaN: nothing to gain)
    if (e.f > 0.0) {
      hi = root.tau;
    } else {
      lo = root.tau;
    }
    const double mu = root.tau * (2.0 * pk + root.tau);
    const double da = squared_distance(p, root, i);
    const double eta = last ? one_pole_correction(e, da)
                            : two_pole_correction(e, da, squared_distance(p, root, i + 1));
    const double mu_next = mu + eta;
    const double radicand = pk * pk + mu_next;
    double tau = radicand >= 0.0 ? mu_next / (pk + std::sqrt(radicand)) : std::nan("");
    if (!(tau > lo && tau < hi)) tau = bisection(lo, hi);
    if (!(tau > lo && tau < hi)) break;  // the bracket holds no other double
    root.tau = tau;
    e = evaluate(p, w2, rhoinv, root, ii, inverse);
  }
  return root;
}

namespace {

double recomputed_weight(std::span<const double> p, std::span<const RootOrigin> roots,
                         double rhoinv, double w_norm2, std::span<const double> w, std::size_t k) {
  const auto n = p.size();
  const auto kk = static_cast<index_t>(k);
  // sigma_last^2 - p_k^2 for rhoinv = 1, the leading coefficient sum w^2
  // for rhoinv = 0; then root i paired with the pole it lies next to on
  // the far side from p_k, so that each ratio stays near 1.
  double product = rhoinv > 0.0 ? -squared_distance(p, roots[n - 1], kk) : w_norm2;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const std::size_t j = i < k ? i : i + 1;
    product *= -squared_distance(p, roots[i], kk) / ((p[j] - p[k]) * (p[j] + p[k]));
  }
  return std::copysign(std::sqrt(product), w[k]);
}

}  // namespace

void recomputed_weights(std::span<const double> p, std::span<const RootOrigin> roots, double rhoinv,
                        double w_norm2, std::span<const double> w, std::span<double> w_hat,
                        int threads) {
  const auto n = p.size();
  // n divisions per weight: at n = 2000 the whole is 40 ms on one thread,
  // as long as the roots themselves.
  std::atomic<std::size_t> next{0};
  parallel_for(n * n > 40000 ? threads : 1, [&](int) {
    for (std::size_t k = next.fetch_add(16); k < n; k = next.fetch_add(16)) {
      for (std::size_t x = k; x < std::min(k + 16, n); ++x) {
        w_hat[x] = recomputed_weight(p, roots, rhoinv, w_norm2, w, x);
      }
    }
  });
}

}  // namespace sorvenat::svd
