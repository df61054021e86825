// The cells of the benchmark tables: times in milliseconds and ratios, "-"
// where a figure was not measured.
#pragma once

#include <optional>
#include <string>

#include "simd/lane_kernels.h"

namespace sorvenat::bench {

// Seconds as milliseconds, with four significant digits or so.
std::string milliseconds(const std::optional<double>& seconds);

// num / den with two decimals below 10, whole above.
std::string ratio(const std::optional<double>& num, const std::optional<double>& den);

// "SSE2", "AVX2", "AVX-512"; "none" for kScalar.
const char* level_name(SimdLevel level);

}  // namespace sorvenat::bench
