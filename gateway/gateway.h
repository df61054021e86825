// The work of one call of sorvenat(d, z, rho): checks, arrays, the driver.
#pragma once

#include "mex_api.h"

namespace sorvenat::gateway {

// Arguments as the host hands them to MEXFUNCTION. On any fault an error is
// raised, no output slot is assigned, and the function returns.
void run_gateway(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs, const mx_pointer* prhs);

}  // namespace sorvenat::gateway
