// Everything sorvenat_eig checks before it creates a single array.
#pragma once

#include <cstdint>
#include <optional>

#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"
#include "solver/types.h"

namespace sorvenat::gateway {

// p independent problems of order n: page k is d(:,k), z(:,k) and rho(k)
// (rho(1) for every page when rho is a scalar).
struct EigProblem {
  index_t n = 0;              // order of each page
  std::int64_t pages = 1;     // p
  bool want_vectors = false;  // nlhs = 2: Q is returned
  const double* d = nullptr;  // the caller's data, n*p elements (null when none)
  const double* z = nullptr;
  const double* rho = nullptr;  // 1 or p elements
  bool rho_per_page = false;    // p elements
  bool accurate = false;        // the fourth input 'accurate': full relative accuracy
};

// The one option sorvenat_eig knows, as its fourth input.
inline constexpr char kAccurateOption[] = "accurate";

// Reads the caller's arrays without changing them. Either the problem is
// sound and described in problem, or the first fault found is returned.
std::optional<GatewayError> check_eig_inputs(mx_int nlhs, mx_int nrhs, const mx_pointer* prhs,
                                             EigProblem& problem);

}  // namespace sorvenat::gateway
