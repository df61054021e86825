// The work of one call of sorvenat_eig or sorvenat_arrow: checks, arrays,
// one solve per page (real or Hermitian).
#pragma once

#include <optional>

#include "gateway/eig_input_checks.h"
#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"

namespace sorvenat::gateway {

std::optional<GatewayError> run_eig_form(EigForm form, const mx_int* nlhs, mx_pointer* plhs,
                                         const mx_int* nrhs, const mx_pointer* prhs);

}  // namespace sorvenat::gateway
