// Bitwise comparison of result arrays: the paths under test must agree to
// the last bit, including the sign of zero and the bits of any NaN.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace sorvenat::testing {

inline ::testing::AssertionResult same_bits(const std::vector<double>& expected,
                                            const std::vector<double>& actual) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure()
           << "sizes differ: " << expected.size() << " vs " << actual.size();
  }
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::bit_cast<std::uint64_t>(expected[i]) != std::bit_cast<std::uint64_t>(actual[i])) {
      return ::testing::AssertionFailure()
             << "first difference at element " << i << ": " << expected[i] << " vs " << actual[i];
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace sorvenat::testing
