// The exchange format of the conformance tools: every double as the 16
// lowercase hex digits of its IEEE-754 bit pattern, any NaN as "nan".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvenat::textio {

std::string format_hex_double(double x);
std::optional<double> parse_hex_double(std::string_view token);

// A line split at single spaces; everything from the first " | " on is
// dropped, so that reference lines (inputs | expected outputs) can be fed in
// as they stand.
std::vector<std::string_view> input_fields(std::string_view line);

// Joins formatted doubles with single spaces.
std::string format_hex_list(const double* x, std::size_t count);

}  // namespace sorvenat::textio
