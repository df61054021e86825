// sorvenat_eig(d, z, rho): diag(d) + rho*z*z' page by page (eig_run.cpp).
#include "gateway/eig_run.h"
#include "gateway/gateway.h"

namespace sorvenat::gateway {

std::optional<GatewayError> run_sorvenat_eig(const mx_int* nlhs, mx_pointer* plhs,
                                             const mx_int* nrhs, const mx_pointer* prhs) {
  return run_eig_form(EigForm::kRankOne, nlhs, plhs, nrhs, prhs);
}

const GatewayFunction kModuleFunction = run_sorvenat_eig;

}  // namespace sorvenat::gateway
