#include "driver/copy_strided.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <numeric>
#include <vector>

namespace sorvenat {
namespace {

std::vector<double> copy(index_t n, const std::vector<double>& x, index_t incx, index_t incy,
                         std::size_t ysize) {
  std::vector<double> y(ysize, -1.0);
  copy_strided(n, x.data(), incx, y.data(), incy);
  return y;
}

std::vector<double> iota(std::size_t n) {
  std::vector<double> x(n);
  std::iota(x.begin(), x.end(), 1.0);
  return x;
}

// Unit strides: the remainder of n mod 7 first, then blocks of seven; every
// length must copy exactly n elements and nothing past them.
TEST(CopyStrided, UnitStridesCopyExactlyN) {
  for (index_t n : {1, 6, 7, 8, 13, 14, 15, 50}) {
    const auto x = iota(n + 3);
    const auto y = copy(n, x, 1, 1, n + 3);
    for (index_t k = 0; k < n; ++k) EXPECT_EQ(y[k], x[k]) << "n = " << n;
    for (index_t k = n; k < n + 3; ++k) EXPECT_EQ(y[k], -1.0) << "n = " << n;
  }
}

TEST(CopyStrided, NothingForNonPositiveN) {
  for (index_t n : {0, -3}) EXPECT_EQ(copy(n, iota(4), 1, 1, 4), std::vector<double>(4, -1.0));
}

TEST(CopyStrided, GeneralStrides) {
  const auto x = iota(9);
  // A negative stride starts from the far end: positions 5, 3, 1.
  EXPECT_EQ(copy(3, x, -2, 1, 3), (std::vector<double>{5, 3, 1}));
  EXPECT_EQ(copy(3, x, 1, -2, 5), (std::vector<double>{3, -1, 2, -1, 1}));
  EXPECT_EQ(copy(3, x, 3, 2, 5), (std::vector<double>{1, -1, 4, -1, 7}));
  // A zero stride re-reads (or re-writes) one element.
  EXPECT_EQ(copy(4, x, 0, 1, 4), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_EQ(copy(4, x, 1, 0, 2), (std::vector<double>{4, -1}));
}

TEST(CopyStrided, CopiesBitPatterns) {
  const std::vector<double> x = {-0.0, std::bit_cast<double>(std::uint64_t{0x7ff8dead00000001}),
                                 std::bit_cast<double>(std::uint64_t{1})};
  for (index_t inc : {1, 2}) {
    const auto y = copy(3, x, 1, inc, 3 * inc);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(y[k * inc]), std::bit_cast<std::uint64_t>(x[k]));
    }
  }
}

}  // namespace
}  // namespace sorvenat
