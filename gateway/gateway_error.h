// An error the gateway reports to its caller instead of computing.
#pragma once

#include <string>

namespace sorvenat::gateway {

struct GatewayError {
  const char* identifier;  // "sorvenat:camelCaseId"
  std::string message;     // what is wrong and what is expected
};

// Hands the error to the host. The host may return from this call; the
// gateway returns right after it either way.
void raise_error(const GatewayError& error);

}  // namespace sorvenat::gateway
