// Scaling by exact powers of two, without the library's ldexp.
//
// x * 2^e is exact whenever the result is a normal double, and rounds once
// where it is subnormal: x's significand is scaled to the result's exponent
// in one exact step, or, for a subnormal result, to 2^-1022 first and then
// by the one factor that rounds. Plain multiplications
// keep the computation in SSE2 registers on every build (on 32-bit Windows
// the library's ldexp computes on the x87 stack), and cost a cycle each.
#pragma once

#include <bit>
#include <cstdint>

namespace sorvenat::guard {

// 2^e for e in [-1022, 1023].
inline double power_of_two(int e) {
  return std::bit_cast<double>(static_cast<std::uint64_t>(e + 1023) << 52);
}

// The exponent of a finite non-zero x: x = f * 2^e with |f| in [1, 2).
inline int exponent_of(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased != 0) return biased - 1023;
  // Subnormal: the position of the leading bit of the fraction.
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1023;
  while (fraction < (std::uint64_t{1} << 52)) {
    fraction <<= 1;
    --e;
  }
  return e + 1;
}

// x with its exponent set to 0 (the sign and the 52 fraction bits kept):
// |result| in [1, 2), for a normal x.
inline double significand_of_normal(double x) {
  constexpr std::uint64_t kExponentBits = std::uint64_t{0x7ff} << 52;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  return std::bit_cast<double>((bits & ~kExponentBits) | (std::uint64_t{1023} << 52));
}

inline double times_power_of_two(double x, int e) {
  if (x == 0.0 || !(x - x == 0.0)) return x;  // zeros, infinities and NaNs
  // x = f * 2^ex with |f| in [1, 2), f exact (a subnormal x is first made
  // normal by an exact factor 2^64).
  const int ex = exponent_of(x);
  const double f = significand_of_normal(ex < -1022 ? x * power_of_two(64) : x);
  const long t = static_cast<long>(ex) + e;                          // the result's exponent
  if (t > 1023) return f * power_of_two(1023) * power_of_two(1023);  // infinity
  if (t >= -1022) return f * power_of_two(static_cast<int>(t));      // exact
  if (t < -2044) return f * 0.0;                                     // 0 with the sign
  // f * 2^-1022 is normal, hence exact; the second factor rounds once.
  return (f * power_of_two(-1022)) * power_of_two(static_cast<int>(t) + 1022);
}

}  // namespace sorvenat::guard
