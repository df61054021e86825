/*
 * Formats into a fixed stack buffer; vsnprintf stops at its size and still writes the terminator.
 */
#include "contract/text_format.h"

#include <cstdarg>
#include <cstdio>

namespace sorvenat::contract {

std::string format(const char* pattern, ...) {
  char text[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

}  // namespace sorvenat::contract
