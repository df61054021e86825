// printf-style text for the doors' messages.
#pragma once

#include <string>

namespace sorvenat::contract {

// At most 511 characters (a message longer than that is cut).
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sorvenat::contract
