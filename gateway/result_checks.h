// What the gateway verifies before it hands results to the caller.
//
// For data inside the solver's range every eigenvalue comes out finite and
// interlaced with the poles, d_i <= lambda_i <= d_(i+1), lambda_n >= d_n, and
// every eigenvector entry finite. Data that are valid but whose scales push
// the solver's squares and reciprocals out of the double range (rho below
// about 1e-154 or above about 1e154 against the spread of d, weights whose
// squares underflow, poles a subnormal gap apart, ...) can instead give NaN
// or infinite results. Those are reported as an error, never returned.
#pragma once

#include <optional>

#include "gateway_error.h"
#include "types.h"

namespace sorvenat::gateway {

// lambda(1..n) against d(1..n); with vectors also the n*n entries of q.
std::optional<GatewayError> check_results(index_t n, const double* d, const double* lambda,
                                          const double* q, bool vectors);

}  // namespace sorvenat::gateway
