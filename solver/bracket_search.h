// The search that finishes a root whose rational iteration used all its
// evaluations without meeting its stopping test: Newton steps inside the
// iteration's bracket, bisection (geometric far from the root) where they
// leave it or stall. Only failed roots pay it; roots that met their test
// keep every bit. See docs/numerics.md, "The finishing search".
#pragma once

#include <cmath>
#include <limits>

namespace sorvenat {

// Geometric bisection needs about 11 steps to bring the widest bracket
// (2^-1074 .. 2^1023) to a ratio of 4, arithmetic bisection 52 more to reach
// adjacent doubles; Newton steps are interleaved at most one per bisection.
// Four times that leaves a wide margin; only NaN data reach it.
inline constexpr int kMaxSearchEvaluations = 512;

// Bisection is geometric (sqrt(lo hi)) while the magnitudes of the ends lie
// more than this factor apart, arithmetic once they are closer: a geometric
// step then gains little over the plain midpoint, and the plain one reaches
// adjacent doubles without the rounding of two square roots.
inline constexpr double kGeometricRatio = 4.0;

// A Newton step must shrink the bracket to this fraction of its width, or
// the next step bisects: Newton's steps from one side of a root can creep
// (each moves the near end only), and a bisection then restores progress.
inline constexpr double kNewtonShrink = 0.5;

// f at one offset tau from the origin pole, as the root's iteration evaluates
// it: its value, its slope (positive) and its stopping test.
struct SearchEvaluation {
  double f;
  double slope;
  bool converged;
};

// Whether a stopping test that held can be trusted. An error bound that
// overflowed (a slope term (z_j/delta_j)^2 beyond the double range) makes
// the test hold for any value of f; such a root is not taken as found,
// although the iteration itself stopped there.
inline bool met_with_finite_bound(bool converged, double err_bound) {
  return converged && std::isfinite(err_bound);
}

// A bracket [tau_low, tau_high] on one side of the origin pole, and the
// estimate tau.
struct Bracket {
  double tau;
  double tau_low;
  double tau_high;
};

// A point strictly inside (lo, hi), lo < hi, both on one side of 0 (either
// may be 0 itself, the pole): geometric while the magnitudes differ by more
// than a factor 4, arithmetic once they are close.
inline double bracket_midpoint(double lo, double hi) {
  const bool negative = hi <= 0.0;
  double a = negative ? -hi : lo;  // 0 <= a < b, magnitudes
  double b = negative ? -lo : hi;
  // The pole itself cannot be a geometric end; the smallest positive double
  // stands in for it.
  if (a == 0.0) a = std::numeric_limits<double>::denorm_min();
  // sqrt(a) sqrt(b) rather than sqrt(a b), which could overflow or underflow.
  const double mid = (b > kGeometricRatio * a) ? std::sqrt(a) * std::sqrt(b) : a + (b - a) * 0.5;
  return negative ? -mid : mid;
}

// Runs the search from `bracket` inside the root's interval [low, high]
// (low < high; the ends are the origin pole, 0, or points where the sign of f
// is known to be right). The iteration's bracket ends are checked first: an
// end outside the interval, one whose f has the wrong sign or is NaN (the
// iteration files a NaN estimate as an upper end) is replaced by the
// interval's end. `evaluate(tau)` evaluates f at d_origin + tau (and leaves
// the root's delta vector at that tau). Returns true with bracket.tau the
// root, and the last call of evaluate made at it, when the stopping test
// held or no double is left between the ends (the root is then known to the
// last bit of tau); false when f is NaN inside the bracket.
template <class Evaluate>
bool search_in_bracket(Bracket& bracket, double low, double high, const Evaluate& evaluate) {
  // |f| at each end, to choose the closer end when the bracket closes; an
  // end that was never evaluated (the pole) counts as infinitely far.
  constexpr double kUnknown = std::numeric_limits<double>::infinity();
  double lo = low;
  double hi = high;
  double w_lo = kUnknown;
  double w_hi = kUnknown;
  if (bracket.tau_low > low && bracket.tau_low < high) {
    const SearchEvaluation e = evaluate(bracket.tau_low);
    if (e.f <= 0.0) {
      lo = bracket.tau_low;
      w_lo = std::fabs(e.f);
    }
  }
  if (bracket.tau_high > lo && bracket.tau_high < high) {
    const SearchEvaluation e = evaluate(bracket.tau_high);
    if (e.f > 0.0) {
      hi = bracket.tau_high;
      w_hi = std::fabs(e.f);
    }
  }
  double tau = bracket.tau;
  if (!(tau > lo && tau < hi)) tau = bracket_midpoint(lo, hi);

  bool last_was_newton = false;
  double width_before_newton = 0.0;
  for (int count = 0; count < kMaxSearchEvaluations; ++count) {
    const SearchEvaluation e = evaluate(tau);
    if (e.converged) {
      bracket = {tau, lo, hi};
      return true;
    }
    if (std::isnan(e.f)) return false;
    // f increases in tau: w <= 0 puts the root to the right.
    if (e.f <= 0.0) {
      lo = tau;
      w_lo = std::fabs(e.f);
    } else {
      hi = tau;
      w_hi = std::fabs(e.f);
    }
    if (std::nextafter(lo, hi) >= hi) {
      // No double between the ends: the root is one of them to the last bit.
      tau = (w_lo <= w_hi) ? lo : hi;
      evaluate(tau);
      bracket = {tau, lo, hi};
      return true;
    }
    const double newton = tau - e.f / e.slope;
    const bool stalled = last_was_newton && (hi - lo) > kNewtonShrink * width_before_newton;
    if (newton > lo && newton < hi && !stalled) {
      width_before_newton = hi - lo;
      last_was_newton = true;
      tau = newton;
    } else {
      last_was_newton = false;
      tau = bracket_midpoint(lo, hi);
    }
  }
  return false;
}

}  // namespace sorvenat
