// Double-double arithmetic (hi + lo, about 106 bits) from two_sum and a
// Veltkamp-split two_product, never fused, so the bits are the same on every
// build. A factor must stay below about 2^996, and lo loses bits for hi
// below about 2^-969. See docs/accurate.md, "Double-double arithmetic".
#pragma once

namespace sorvenat::accurate {

// hi + lo: for T = double a double-double number; the error-free
// transformations below also take SSE2 pairs of doubles (GCC's vector
// extension), lane by lane, with the same operations.
template <class T>
struct Exact {
  T hi{};
  T lo{};
};

using DoubleDouble = Exact<double>;

// a + b = s + e exactly, for any a, b (Knuth).
template <class T>
inline Exact<T> two_sum(T a, T b) {
  const T s = a + b;
  const T b_virtual = s - a;
  const T a_virtual = s - b_virtual;
  const T e = (a - a_virtual) + (b - b_virtual);
  return {s, e};
}

// a + b = s + e exactly when |a| >= |b| or a = 0 (Dekker).
template <class T>
inline Exact<T> fast_two_sum(T a, T b) {
  const T s = a + b;
  return {s, b - (s - a)};
}

// a = high + low with both halves of at most 26 significant bits, so that
// products of halves are exact (Veltkamp).
template <class T>
inline Exact<T> split(T a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const T c = kSplitter * a;
  const T high = c - (c - a);
  return {high, a - high};
}

// a * b = p + e exactly, barring under- and overflow (Dekker).
template <class T>
inline Exact<T> two_product(T a, T b) {
  const T p = a * b;
  const Exact<T> x = split(a);
  const Exact<T> y = split(b);
  const T e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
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

}  // namespace sorvenat::accurate
