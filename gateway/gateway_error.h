// An error the gateway reports to its caller instead of computing.
#pragma once

#include <string>

namespace sorvenat::gateway {

struct GatewayError {
  const char* identifier;  // "sorvenat:camelCaseId"
  std::string message;     // what is wrong and what is expected
};

}  // namespace sorvenat::gateway
