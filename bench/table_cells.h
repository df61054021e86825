// The cells of the benchmark tables: times in milliseconds and ratios, "-"
// where a figure was not measured.
#pragma once

#include <optional>
#include <string>

namespace sorvenat::bench {

// Seconds as milliseconds, with four significant digits or so.
std::string milliseconds(const std::optional<double>& seconds);

// num / den with two decimals below 10, whole above.
std::string ratio(const std::optional<double>& num, const std::optional<double>& den);

}  // namespace sorvenat::bench
