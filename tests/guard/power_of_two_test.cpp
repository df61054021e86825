// The scalings are exact where the result is normal and round once where it
// is subnormal: the same double the correctly rounded library ldexp gives.
#include "guard/power_of_two.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace sorvenat::guard {
namespace {

TEST(PowerOfTwo, ScalingMatchesCorrectlyRoundedLdexp) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> bits;
  std::uniform_int_distribution<int> exponent(-2200, 2200);
  for (int k = 0; k < 200000; ++k) {
    double x = std::bit_cast<double>(bits(random));
    if (!std::isfinite(x)) continue;
    const int e = exponent(random);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(times_power_of_two(x, e)),
              std::bit_cast<std::uint64_t>(std::ldexp(x, e)))
        << std::hexfloat << x << " * 2^" << e;
  }
}

TEST(PowerOfTwo, ExponentOfNormalsAndSubnormals) {
  for (const double x : {1.0, 1.5, 0.75, -3.0, std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::min(),
                         std::numeric_limits<double>::denorm_min(), 0x1.8p-1050}) {
    EXPECT_EQ(exponent_of(x), std::ilogb(x)) << std::hexfloat << x;
  }
}

}  // namespace
}  // namespace sorvenat::guard
