#include "arrow/pole_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <numeric>
#include <utility>

namespace sorvenat::arrow {
namespace {

// Below this length a comparison sort costs less than the radix passes'
// counts of 256 buckets each.
constexpr std::size_t kShortest = 256;

// An unsigned key that orders as the double does: the sign bit set for
// x >= 0, every bit flipped for x < 0; -0 takes +0's key.
std::uint64_t key_of(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x == 0.0 ? 0.0 : x);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

constexpr int kDigits = 8;  // bytes of a key, least significant first

}  // namespace

std::vector<std::size_t> ascending_rows(std::span<const double> d) {
  const std::size_t n = d.size();
  std::vector<std::size_t> rows(n);
  std::iota(rows.begin(), rows.end(), std::size_t{0});
  if (std::is_sorted(d.begin(), d.end())) return rows;
  if (n < kShortest) {
    std::stable_sort(rows.begin(), rows.end(),
                     [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
    return rows;
  }
  // Least significant byte first, each pass stable: on random data a
  // comparison sort mispredicts about every other branch (some 65 ns an
  // element at n = 4000 here, a tenth of a whole call on 15 threads). A
  // byte that all keys share is skipped.
  std::vector<std::uint64_t> keys(n), moved_keys(n);
  std::vector<std::size_t> moved_rows(n);
  std::array<std::array<std::uint32_t, 256>, kDigits> counts{};
  for (std::size_t r = 0; r < n; ++r) {
    keys[r] = key_of(d[r]);
    for (int b = 0; b < kDigits; ++b) {
      ++counts[static_cast<std::size_t>(b)][(keys[r] >> (8 * b)) & 0xff];
    }
  }
  for (int b = 0; b < kDigits; ++b) {
    std::array<std::uint32_t, 256>& start = counts[static_cast<std::size_t>(b)];
    if (std::find(start.begin(), start.end(), n) != start.end()) continue;
    std::uint32_t total = 0;
    for (std::uint32_t& c : start) total += std::exchange(c, total);
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t to = start[(keys[j] >> (8 * b)) & 0xff]++;
      moved_keys[to] = keys[j];
      moved_rows[to] = rows[j];
    }
    keys.swap(moved_keys);
    rows.swap(moved_rows);
  }
  return rows;
}

}  // namespace sorvenat::arrow
