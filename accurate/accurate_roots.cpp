#include "accurate/accurate_roots.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace sorvenat::accurate {
namespace {

constexpr double kEps = 0x1p-53;

// kappa above which the plain evaluation no longer holds tau to a few tens
// of eps (its error is at most 7 eps kappa |tau|, a few eps kappa as a
// rule). kappa is about 1 to 2 where the terms do not cancel, and grows
// like 1 + ln(m)/2 for a root in mid-gap among m evenly spread poles (the
// far terms, harmonic in size): 8 keeps such roots in double up to
// m ~ e^14.
constexpr double kPlainCondition = 8.0;

// A Newton correction this small relative to tau is taken as the last: the
// next one would be of order its square (H is smooth over a distance of
// |tau| and more around the root), far below eps.
constexpr double kLastCorrection = 0x1p-30;

// Newton steps and splits per origin; a root needs 1 to 3 from a normwise
// start, and splitting alone reaches any root in 64.
constexpr int kMaxSteps = 200;

constexpr double kLargest = std::numeric_limits<double>::max();

struct SecularValue {
  double f = 0.0;          // f(o + tau), rounded
  double slope = 0.0;      // f'(o + tau), to a few eps
  double magnitude = 0.0;  // 1/rho + sum_j |w_j / (p_j - lambda)|
  double noise = 0.0;      // a bound on the rounding error of f
};

// Two doubles side by side in one SSE2 register: the evaluations take the
// poles in pairs, each lane doing exactly the operations of one term, and
// join the two lanes' sums at the end.
typedef double Pair __attribute__((vector_size(16)));
typedef std::uint64_t PairBits __attribute__((vector_size(16)));

inline double magnitude_of(double x) {
  return std::fabs(x);
}

inline Pair magnitude_of(Pair x) {
  const PairBits no_sign = {~(std::uint64_t{1} << 63), ~(std::uint64_t{1} << 63)};
  return reinterpret_cast<Pair>(reinterpret_cast<PairBits>(x) & no_sign);
}

// The running sums of one lane. f = sum + error: the terms summed with
// compensation (the exact error of each addition kept), so that the sum's
// rounding stays near eps of the largest partial sum instead of growing
// like m eps of the magnitude. In double-double, error also gathers each
// term's low part.
template <class T>
struct Sums {
  T sum{};
  T error{};
  T slope{};
  T magnitude{};
};

// The term w/((p - o) - tau) in double: one division for the term and the
// slope's term, from the reciprocal of the distance.
template <class T>
inline void add_plain_term(T pole, T weight, T origin, T tau, Sums<T>& s) {
  const T inverse = 1.0 / ((pole - origin) - tau);
  const T term = weight * inverse;
  const Exact<T> added = two_sum(s.sum, term);
  s.sum = added.hi;
  s.error += added.lo;
  s.magnitude += magnitude_of(term);
  s.slope += term * inverse;
}

// The same term to about 2^-106: the distance (p - o) - tau as hi + lo,
// exact but for the rounding of lo (|p - o| <= 2 |distance| keeps lo within
// 3 eps of it); the term as q + r, q its double estimate and r the exact
// remainder w - q*distance over the distance, again one division.
template <class T>
inline void add_extended_term(T pole, T weight_hi, T weight_lo, T origin, T tau, Sums<T>& s) {
  const Exact<T> pole_offset = two_sum(pole, -origin);
  const Exact<T> shifted = two_sum(pole_offset.hi, -tau);
  const T distance_hi = shifted.hi;
  const T distance_lo = shifted.lo + pole_offset.lo;
  const T inverse = 1.0 / distance_hi;
  const T q = weight_hi * inverse;
  const Exact<T> product = two_product(q, distance_hi);
  const T remainder = ((weight_hi - product.hi) - product.lo) + (weight_lo - q * distance_lo);
  const Exact<T> added = two_sum(s.sum, q);
  s.sum = added.hi;
  s.error += added.lo + remainder * inverse;
  s.magnitude += magnitude_of(q);
  s.slope += q * inverse;
}

// Every term, in pairs and an odd last one in the first lane; 1/rho (its
// high part to sum, its low part to error) starts the first lane.
template <bool kExtended>
Sums<double> all_terms(const AccurateSecular& s, double origin, double tau) {
  const std::size_t m = s.pole.size();
  Sums<Pair> pairs;
  pairs.sum = Pair{s.rho_inverse.hi, 0.0};
  pairs.error = Pair{kExtended ? s.rho_inverse.lo : 0.0, 0.0};
  pairs.magnitude = Pair{s.rho_inverse.hi, 0.0};
  const Pair o = {origin, origin};
  const Pair t = {tau, tau};
  std::size_t j = 0;
  for (; j + 1 < m; j += 2) {
    const Pair pole = {s.pole[j], s.pole[j + 1]};
    const Pair weight_hi = {s.weight_hi[j], s.weight_hi[j + 1]};
    if (kExtended) {
      add_extended_term(pole, weight_hi, Pair{s.weight_lo[j], s.weight_lo[j + 1]}, o, t, pairs);
    } else {
      add_plain_term(pole, weight_hi, o, t, pairs);
    }
  }
  Sums<double> first{pairs.sum[0], pairs.error[0], pairs.slope[0], pairs.magnitude[0]};
  if (j < m) {
    if (kExtended) {
      add_extended_term(s.pole[j], s.weight_hi[j], s.weight_lo[j], origin, tau, first);
    } else {
      add_plain_term(s.pole[j], s.weight_hi[j], origin, tau, first);
    }
  }
  const Exact<double> joined = two_sum(first.sum, pairs.sum[1]);
  return {joined.hi, (joined.lo + first.error) + pairs.error[1], first.slope + pairs.slope[1],
          first.magnitude + pairs.magnitude[1]};
}

SecularValue plain_value(const AccurateSecular& s, double origin, double tau) {
  const Sums<double> t = all_terms<false>(s, origin, tau);
  // Each term to 5 eps (its distance to 3, the weight's rounding, the
  // reciprocal and the product), the compensated sum to 2 eps of the
  // magnitude: 7 eps in the worst case, a few eps of the largest terms as a
  // rule.
  return {t.sum + t.error, t.slope, t.magnitude, 7.0 * kEps * t.magnitude};
}

SecularValue extended_value(const AccurateSecular& s, double origin, double tau) {
  const Sums<double> t = all_terms<true>(s, origin, tau);
  // A few units of 2^-106 of the magnitude per term and per addition.
  const double noise = static_cast<double>(4 * s.pole.size() + 16) * (kEps * kEps) * t.magnitude;
  return {t.sum + t.error, t.slope, t.magnitude, noise};
}

// The root's bracket in tau's coordinates: poles below and above (a < b);
// for the largest root b is a bound, not a pole.
struct Bracket {
  double below;
  double above;
  bool above_is_pole;
};

Bracket bracket_of(const AccurateSecular& s, index_t i, double origin) {
  const auto m = static_cast<index_t>(s.pole.size());
  const double below = s.pole[static_cast<std::size_t>(i)] - origin;
  if (i + 1 < m) return {below, s.pole[static_cast<std::size_t>(i) + 1] - origin, true};
  return {below, (s.pole[static_cast<std::size_t>(m) - 1] - origin) + s.upper_offset, false};
}

// The origin of root i: of the candidates (the bracket's poles, and 0 when
// the bracket holds it), the one nearest to base + offset.
double nearest_origin(const AccurateSecular& s, index_t i, double base, double offset) {
  const auto m = static_cast<index_t>(s.pole.size());
  const double below = s.pole[static_cast<std::size_t>(i)];
  const bool has_above = i + 1 < m;
  const double above = has_above ? s.pole[static_cast<std::size_t>(i) + 1] : 0.0;
  double best = below;
  double best_distance = std::fabs((base - below) + offset);
  if (has_above) {
    const double distance = std::fabs((base - above) + offset);
    if (distance < best_distance) {
      best = above;
      best_distance = distance;
    }
  }
  if (below < 0.0 && (!has_above || above > 0.0)) {
    if (std::fabs(base + offset) < best_distance) best = 0.0;
  }
  return best;
}

// A point strictly inside (lo, hi) that halves the doubles between them: 0
// when the bracket holds it, otherwise the middle of the two ends' bit
// patterns (of one sign, the patterns are ordered like the magnitudes). At
// most 64 such steps reach any root, one 1e-300 from its pole as readily as
// one in mid-gap. lo itself when no double lies between.
double split_point(double lo, double hi) {
  if (lo < 0.0 && hi > 0.0) return 0.0;
  const bool negative = hi <= 0.0;
  const std::uint64_t a = std::bit_cast<std::uint64_t>(std::fabs(negative ? hi : lo));
  const std::uint64_t b = std::bit_cast<std::uint64_t>(std::fabs(negative ? lo : hi));
  if (b - a < 2) return lo;
  const double middle = std::bit_cast<double>(a + (b - a) / 2);
  return negative ? -middle : middle;
}

// Newton on H from tau, inside (lo, hi); see the header.
AccurateRoot refine_at(const AccurateSecular& s, index_t i, double origin, double tau) {
  const Bracket b = bracket_of(s, i, origin);
  double lo = b.below;
  double hi = b.above;
  if (!(tau > lo && tau < hi)) tau = lo + 0.5 * (hi - lo);
  // The largest root always in double-double: its offset can be of the
  // size of ||A||, where the plain evaluation's error (a few n eps of it in
  // the worst case) would be a normwise one too; one root costs O(n).
  bool extended = !b.above_is_pole;
  double step_before = hi - lo;
  for (int step = 0; step < kMaxSteps; ++step) {
    SecularValue v = extended ? extended_value(s, origin, tau) : plain_value(s, origin, tau);
    if (!extended && v.magnitude > kPlainCondition * std::fabs(tau) * v.slope) {
      extended = true;
      v = extended_value(s, origin, tau);
    }
    // f's sign decides the bracket only where it is above its rounding
    // (f increases with tau). Below, tau is the root to f's own accuracy:
    // one more Newton step, whose error is the actual rounding of f rather
    // than its bound, is the last.
    const bool at_noise = std::fabs(v.f) <= v.noise;
    if (!at_noise) (v.f < 0.0 ? lo : hi) = tau;
    // H'/H = f'/f + 1/(tau - a) - 1/(b - tau). A Newton step is taken when
    // it stays inside the bracket and is at most half the step before
    // (so that a start far from the root cannot wander); otherwise the
    // bracket is split.
    double denominator = v.slope + v.f / (tau - b.below);
    if (b.above_is_pole) denominator -= v.f / (b.above - tau);
    // A denominator that overflowed (f far from 0 at a tau that is tiny
    // beside the gap) gives a zero correction that is no sign of a root:
    // such a point is only ever split.
    const bool steady = denominator > 0.0 && denominator <= kLargest;
    const double correction = -v.f / denominator;
    double next = tau + correction;
    // A last correction is taken where it lands inside the bracket; one
    // below tau's resolution may land on an end (tau itself, just made
    // one), and tau is then the root as well as doubles hold it.
    if (steady && std::fabs(correction) <= kLastCorrection * std::fabs(tau)) {
      if (next > lo && next < hi) tau = next;
      break;
    }
    const bool newton =
        steady && next > lo && next < hi && std::fabs(correction) <= 0.5 * step_before;
    if (at_noise && !newton) break;
    if (!newton) next = split_point(lo, hi);
    if (next == tau || !(next > lo && next < hi)) break;
    const bool last = at_noise;
    step_before = std::fabs(next - tau);
    tau = next;
    if (last || hi - lo <= 2.0 * kEps * std::fabs(tau)) break;
  }
  // (Plain comparisons, not fmin: on 32-bit x86 a library call returns its
  // result on the x87 stack.)
  AccurateRoot root{origin, tau, std::fabs(tau - b.below), extended};
  const double above = std::fabs(b.above - tau);
  if (b.above_is_pole && above < root.nearest) root.nearest = above;
  return root;
}

}  // namespace

SecularPoint secular_at(const AccurateSecular& s, double x) {
  const SecularValue v = extended_value(s, x, 0.0);
  return {v.f, v.slope};
}

void complete_secular(AccurateSecular& s) {
  s.rho_inverse = reciprocal(s.rho);
  double total = 0.0;
  for (std::size_t j = 0; j < s.pole.size(); ++j) total += s.weight_hi[j];
  // The largest root lies within rho * sum_j w_j of the last pole; the
  // factor covers the rounding of that sum and product.
  s.upper_offset = (s.rho * total) * (1.0 + 0x1p-40);
}

AccurateRoot accurate_root(const AccurateSecular& s, index_t i, double base, double offset) {
  double origin = nearest_origin(s, i, base, offset);
  AccurateRoot root = refine_at(s, i, origin, (base - origin) + offset);
  // The start may have sat in the wrong half of the bracket: once the root
  // is known, a candidate clearly nearer than the origin takes over, from
  // the same point.
  for (int turn = 0; turn < 2; ++turn) {
    origin = nearest_origin(s, i, root.origin, root.tau);
    if (origin == root.origin) break;
    const double tau = (root.origin - origin) + root.tau;
    if (!(std::fabs(tau) < 0.75 * std::fabs(root.tau))) break;
    const bool extended = root.extended;
    root = refine_at(s, i, origin, tau);
    root.extended = root.extended || extended;
  }
  return root;
}

}  // namespace sorvenat::accurate
