/*
 * Turns doubles into text and back through their bit patterns, so that no decimal rounding enters
 * and -0.0 and the infinities survive, while every NaN becomes the one token nan.
 */
#include "tools/common/hex_double.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace sorvenat::textio {

std::string format_hex_double(double x) {
  if (std::isnan(x)) return "nan";
  const auto bits = std::bit_cast<std::uint64_t>(x);
  static const char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  // k = 15 puts the top four bits into out[0], so 1.0 gives 3ff0000000000000.
  for (int k = 15; k >= 0; --k) out[15 - k] = digits[(bits >> (4 * k)) & 0xF];
  return out;
}

std::optional<double> parse_hex_double(std::string_view token) {
  if (token == "nan") return std::nan("");
  if (token.size() != 16) return std::nullopt;
  std::uint64_t bits = 0;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), bits, 16);
  // from_chars stops without an error at the first character that is no digit, so only the end
  // test refuses 3ff000000000000g.
  if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return std::bit_cast<double>(bits);
}

std::vector<std::string_view> input_fields(std::string_view line) {
  if (const auto bar = line.find(" | "); bar != std::string_view::npos) line = line.substr(0, bar);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t stop = line.find(' ', start);
    if (stop == std::string_view::npos) stop = line.size();
    // Runs of spaces yield no empty fields. The views point into the caller's line, which has to
    // outlive them.
    if (stop > start) fields.push_back(line.substr(start, stop - start));
    start = stop + 1;
  }
  return fields;
}

std::string format_hex_list(const double* x, std::size_t count) {
  std::string out;
  for (std::size_t k = 0; k < count; ++k) {
    if (k != 0) out += ' ';
    out += format_hex_double(x[k]);
  }
  return out;
}

}  // namespace sorvenat::textio
