// The work of one call of sorvenat(d, z, rho): checks, arrays, the driver.
#pragma once

#include <optional>

#include "gateway_error.h"
#include "mex_api.h"

namespace sorvenat::gateway {

// Arguments as the host hands them to MEXFUNCTION. On any fault no output
// slot is assigned and the fault is returned; the entry point raises it
// once this function and everything it made are gone.
std::optional<GatewayError> run_gateway(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                        const mx_pointer* prhs);

}  // namespace sorvenat::gateway
