// Everything that is checked before the gateway creates a single array.
#pragma once

#include <optional>

#include "contract/order_limits.h"
#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"
#include "solver/types.h"

namespace sorvenat::gateway {

struct Problem {
  index_t n = 0;              // order: the number of elements of d
  bool want_vectors = false;  // nlhs = 2: Q is returned
  const double* d = nullptr;  // the caller's data (n elements; null for n = 0)
  const double* z = nullptr;
  double rho = 0.0;
};

// Reads the caller's arrays without changing them. Either the problem is
// sound and described in problem, or the first fault found is returned.
std::optional<GatewayError> check_inputs(mx_int nlhs, mx_int nrhs, const mx_pointer* prhs,
                                         Problem& problem);

}  // namespace sorvenat::gateway
