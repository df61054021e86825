// Double-double arithmetic: a value held as an unevaluated sum hi + lo of
// two doubles with |lo| <= ulp(hi)/2, about 106 bits.
//
// Built from the two error-free transformations of IEEE double arithmetic
// in round-to-nearest: two_sum gives a + b = s + e exactly, two_product
// gives a * b = p + e exactly. Fused multiply-add is never used (every
// build has -ffp-contract=off, and 32-bit x86 computes in SSE2), so the
// product's error comes from Veltkamp's split of each factor into two
// halves of 26 bits, whose partial products are exact. Every operation is
// a fixed sequence of double operations, so the results are the same bits
// on every build.
//
// Range: the split multiplies by 2^27 + 1, so a factor must stay below
// about 2^996; the low parts lose their bits where they fall below the
// normal range (hi below about 2^-969). The callers keep their data near
// unit size by exact powers of two.
#pragma once

namespace sorvenat::general {

struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;
};

// a + b = s + e exactly, for any a, b (Knuth).
inline DoubleDouble two_sum(double a, double b) {
  const double s = a + b;
  const double b_virtual = s - a;
  const double a_virtual = s - b_virtual;
  const double e = (a - a_virtual) + (b - b_virtual);
  return {s, e};
}

// a + b = s + e exactly when |a| >= |b| or a = 0 (Dekker).
inline DoubleDouble fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a = high + low with both halves of at most 26 significant bits, so that
// products of halves are exact (Veltkamp).
inline DoubleDouble split(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double c = kSplitter * a;
  const double high = c - (c - a);
  return {high, a - high};
}

// a * b = p + e exactly, barring under- and overflow (Dekker).
inline DoubleDouble two_product(double a, double b) {
  const double p = a * b;
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {p, e};
}

// The sums and products below are accurate to a few units of 2^-106
// relative to the exact result (to the magnitudes of the operands for a
// sum that cancels).
inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = two_sum(a.hi, b.hi);
  const DoubleDouble t = two_sum(a.lo, b.lo);
  const DoubleDouble u = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(u.hi, u.lo + t.lo);
}

inline DoubleDouble operator+(DoubleDouble a, double b) {
  const DoubleDouble s = two_sum(a.hi, b);
  return fast_two_sum(s.hi, s.lo + a.lo);
}

inline DoubleDouble operator-(DoubleDouble a) {
  return {-a.hi, -a.lo};
}

inline DoubleDouble operator*(DoubleDouble a, double b) {
  const DoubleDouble p = two_product(a.hi, b);
  return fast_two_sum(p.hi, p.lo + a.lo * b);
}

inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = two_product(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / b: the quotient of the high parts, corrected once by the exact
// remainder a - q*b.
inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
  const double q = a.hi / b.hi;
  const DoubleDouble r = a + -(b * q);
  return fast_two_sum(q, r.hi / b.hi);
}

// 1 / x: the same correction, with the remainder 1 - q*x exact.
inline DoubleDouble reciprocal(double x) {
  const double q = 1.0 / x;
  const DoubleDouble p = two_product(q, x);
  return fast_two_sum(q, ((1.0 - p.hi) - p.lo) / x);
}

// hi + lo rounded to the nearest double (hi already is, by the invariant).
inline double rounded(DoubleDouble a) {
  return a.hi + a.lo;
}

}  // namespace sorvenat::general
