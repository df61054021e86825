#include "gateway/eig_status_errors.h"

#include <string>

#include "contract/fault_messages.h"
#include "gateway/input_rules.h"

namespace sorvenat::gateway {
namespace {

GatewayError status_error(EigStatus status) {
  switch (status) {
    case EigStatus::kNotFinite:
      return failure("sorvenat:notFinite",
                     "d, z or rho holds a NaN or Inf; expected finite values.");
    case EigStatus::kSizeMismatch:
      return failure("sorvenat:sizeMismatch",
                     "d and z were handed to the solver with different lengths; expected vectors "
                     "of the same length.");
    case EigStatus::kNotRepresentable:
      return failure("sorvenat:rankOneOverflow", contract::rank_one_overflow_message());
    case EigStatus::kOutOfRange:
    case EigStatus::kOk:
      break;
  }
  return failure("sorvenat:outOfRange",
                 "The eigenvalues or eigenvectors could not be made sound within the double range "
                 "for these data; expected d, z and rho whose matrix diag(d) + rho*z*z' is well "
                 "inside it.");
}

}  // namespace

GatewayError eig_status_error(EigStatus status, std::int64_t page, std::int64_t pages) {
  GatewayError error = status_error(status);
  if (pages > 1) error.message += format(" (column %lld)", static_cast<long long>(page + 1));
  return error;
}

}  // namespace sorvenat::gateway
