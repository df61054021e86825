// The error-free transformations under double_double.h are exact: a + b =
// s + e and a * b = p + e hold as identities of real numbers, checked in
// 128-bit integers (every term is an integer multiple of the smallest unit
// of the operands). A build that contracts a*b - p into a fused
// multiply-add, or computes in x87 registers, breaks them.
#include "accurate/double_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace sorvenat::accurate {
namespace {

#if defined(__SIZEOF_INT128__)
using Wide = __int128;

// x as m * 2^e with m an integer (x finite, normal or zero).
void integer_form(double x, std::int64_t& m, int& e) {
  if (x == 0.0) {
    m = 0;
    e = 0;
    return;
  }
  int exponent = 0;
  const double f = std::frexp(x, &exponent);  // x = f 2^exponent, |f| in [1/2, 1)
  m = static_cast<std::int64_t>(std::ldexp(f, 53));
  e = exponent - 53;
  while (m % 2 == 0) {  // the lowest set bit last: e as high as it goes
    m /= 2;
    ++e;
  }
}

// sum_k x_k as an integer multiple of 2^unit (each x_k must be one).
Wide in_units(std::initializer_list<double> terms, int unit) {
  Wide total = 0;
  for (const double x : terms) {
    std::int64_t m = 0;
    int e = 0;
    integer_form(x, m, e);
    EXPECT_GE(e, unit) << x << " is no multiple of 2^" << unit;
    total += static_cast<Wide>(m) * (static_cast<Wide>(1) << (e - unit));
  }
  return total;
}

TEST(DoubleDouble, TwoSumAndTwoProductAreExact) {
  std::mt19937_64 random(106);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-20, 20);
  for (int trial = 0; trial < 20000; ++trial) {
    const double a = std::ldexp(unit(random), exponent(random));
    const double b = std::ldexp(unit(random), exponent(random));
    std::int64_t ma = 0, mb = 0;
    int ea = 0, eb = 0;
    integer_form(a, ma, ea);
    integer_form(b, mb, eb);

    const DoubleDouble p = two_product(a, b);
    EXPECT_EQ(in_units({p.hi, p.lo}, ea + eb), static_cast<Wide>(ma) * mb) << a << " * " << b;

    const DoubleDouble s = two_sum(a, b);
    const int low = ea < eb ? ea : eb;
    EXPECT_EQ(in_units({s.hi, s.lo}, low), in_units({a, b}, low)) << a << " + " << b;
    // The high parts are the rounded results.
    EXPECT_EQ(p.hi, a * b);
    EXPECT_EQ(s.hi, a + b);
  }
}
#endif

// 1/x and quotients to about 2^-104 of themselves, against long double
// where it is wider than double (where it is not, the check is of the high
// part only).
TEST(DoubleDouble, ReciprocalAndQuotientAreAccurate) {
  std::mt19937_64 random(107);
  std::uniform_real_distribution<double> unit(0.5, 4.0);
  const long double tolerance = sizeof(long double) > sizeof(double) ? 0x1p-62L : 0x1p-52L;
  for (int trial = 0; trial < 2000; ++trial) {
    const double x = unit(random);
    const DoubleDouble r = reciprocal(x);
    const long double exact = 1.0L / x;
    EXPECT_LE(std::fabs((static_cast<long double>(r.hi) + r.lo - exact) / exact), tolerance);
    const DoubleDouble a = two_product(unit(random), unit(random));
    const DoubleDouble b = two_sum(unit(random), 0x1p-60 * unit(random));
    const DoubleDouble q = a / b;
    const long double expected =
        (static_cast<long double>(a.hi) + a.lo) / (static_cast<long double>(b.hi) + b.lo);
    EXPECT_LE(std::fabs((static_cast<long double>(q.hi) + q.lo - expected) / expected), tolerance);
  }
}

}  // namespace
}  // namespace sorvenat::accurate
