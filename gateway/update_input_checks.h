// Everything sorvenat_update checks before it creates a single array.
#pragma once

#include <optional>

#include "driver/call_context.h"
#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"
#include "solver/types.h"

namespace sorvenat::gateway {

// lambda0 (n), U0 (n-by-n), V (n-by-k) and rho (1 value for every term, or
// k), the caller's arrays as they are (null data where there are no
// elements).
struct UpdateProblem {
  index_t n = 0;
  index_t k = 0;
  bool want_vectors = false;  // nlhs = 2: U is returned
  const double* lambda0 = nullptr;
  const double* u0 = nullptr;
  const double* v = nullptr;
  const double* rho = nullptr;
  bool rho_per_term = false;  // k values (else one for every term)
};

// Reads the caller's arrays without changing them. Either the problem is
// sound and described in problem, or the first fault found is returned.
// The columns of U0 are checked on the context's threads.
std::optional<GatewayError> check_update_inputs(const CallContext& context, mx_int nlhs,
                                                mx_int nrhs, const mx_pointer* prhs,
                                                UpdateProblem& problem);

}  // namespace sorvenat::gateway
