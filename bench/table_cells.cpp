/*
 * Turns optional timings into short table text, with fewer decimals as a figure grows, and names a
 * SIMD level.
 */
#include "bench/table_cells.h"

#include <cstdio>

namespace sorvenat::bench {

std::string milliseconds(const std::optional<double>& seconds) {
  if (!seconds) return "-";
  char text[32];
  const double ms = *seconds * 1e3;
  // 0.0005 s prints as 0.5000, 0.0123 s as 12.300 and 2 s as 2000.0.
  std::snprintf(text, sizeof text, ms < 1.0 ? "%.4f" : (ms < 100.0 ? "%.3f" : "%.1f"), ms);
  return text;
}

std::string ratio(const std::optional<double>& num, const std::optional<double>& den) {
  // A zero or negative denominator counts as not measured, which keeps the division below from a
  // zero.
  if (!num || !den || *den <= 0.0) return "-";
  char text[32];
  const double r = *num / *den;
  std::snprintf(text, sizeof text, r < 10.0 ? "%.2f" : "%.0f", r);
  return text;
}

const char* level_name(SimdLevel level) {
  switch (level) {
    case SimdLevel::kSse2:
      return "SSE2";
    case SimdLevel::kAvx2:
      return "AVX2";
    case SimdLevel::kAvx512:
      return "AVX-512";
    default:
      return "none";
  }
}

}  // namespace sorvenat::bench
