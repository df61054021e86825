// sorvenat_arrow(d, z, alpha): the arrowhead [diag(d) z; z' alpha] page by
// page (eig_run.cpp).
#include "gateway/eig_run.h"
#include "gateway/gateway.h"

namespace sorvenat::gateway {

std::optional<GatewayError> run_sorvenat_arrow(const mx_int* nlhs, mx_pointer* plhs,
                                               const mx_int* nrhs, const mx_pointer* prhs) {
  return run_eig_form(EigForm::kArrowhead, nlhs, plhs, nrhs, prhs);
}

const GatewayFunction kModuleFunction = run_sorvenat_arrow;

}  // namespace sorvenat::gateway
