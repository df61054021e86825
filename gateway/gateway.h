// The work of one call of a module's function, as the shared entry point
// (mex_function.cpp) runs it. Each module defines it: sorvenat in gateway.cpp,
// sorvenat_eig in eig_gateway.cpp, sorvenat_update in update_gateway.cpp.
#pragma once

#include <optional>

#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"

namespace sorvenat::gateway {

// Arguments as the host hands them to MEXFUNCTION. On any fault no output
// slot is assigned and the fault is returned; the entry point raises it
// once this function and everything it made are gone.
std::optional<GatewayError> run_gateway(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                        const mx_pointer* prhs);

}  // namespace sorvenat::gateway
