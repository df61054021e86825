// The work of one call of a module's function, as the shared entry point
// (mex_function.cpp) runs it: run_sorvenat (gateway.cpp), run_sorvenat_eig
// (eig_gateway.cpp), run_sorvenat_arrow (arrow_gateway.cpp),
// run_sorvenat_update (update_gateway.cpp), run_svd_change
// (svd_gateway.cpp). Each module
// binds its own as kModuleFunction, in the file that defines it.
#pragma once

#include <optional>

#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"

namespace sorvenat::gateway {

// Arguments as the host hands them to MEXFUNCTION. On any fault no output
// slot is assigned and the fault is returned; the entry point raises it
// once this function and everything it made are gone.
using GatewayFunction = std::optional<GatewayError> (*)(const mx_int* nlhs, mx_pointer* plhs,
                                                        const mx_int* nrhs, const mx_pointer* prhs);

std::optional<GatewayError> run_sorvenat(const mx_int* nlhs, mx_pointer* plhs, const mx_int* nrhs,
                                         const mx_pointer* prhs);
std::optional<GatewayError> run_sorvenat_eig(const mx_int* nlhs, mx_pointer* plhs,
                                             const mx_int* nrhs, const mx_pointer* prhs);
std::optional<GatewayError> run_sorvenat_arrow(const mx_int* nlhs, mx_pointer* plhs,
                                               const mx_int* nrhs, const mx_pointer* prhs);
std::optional<GatewayError> run_sorvenat_update(const mx_int* nlhs, mx_pointer* plhs,
                                                const mx_int* nrhs, const mx_pointer* prhs);

// The function of the module being built, the one its entry point runs.
extern const GatewayFunction kModuleFunction;

}  // namespace sorvenat::gateway
