// printf into a std::string, for the doors' error messages (up to 511
// characters; longer text is cut).
#pragma once

#include <string>

namespace sorvenat::contract {

[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace sorvenat::contract
