/*
 * Turns the solver's status for one page into an error with an identifier and a message.
 * eig_status_error lets status_error choose the text by status and form, then adds the column when
 * the call had several pages. names_of and matrix_of supply the words that differ between the
 * forms, so both share one set of messages.
 */
#include "gateway/eig_status_errors.h"

#include <string>

#include "contract/fault_messages.h"
#include "gateway/input_rules.h"

namespace sorvenat::gateway {
namespace {

// The matrix of the form, as the messages write it.
const char* matrix_of(EigForm form) {
  return form == EigForm::kArrowhead ? "[diag(d) z; z' alpha]" : "diag(d) + rho*z*z'";
}

GatewayError status_error(EigForm form, EigStatus status) {
  switch (status) {
    case EigStatus::kNotFinite:
      return failure("sorvenat:notFinite", format("d, z or %s holds a NaN or Inf; expected finite "
                                                  "values.",
                                                  names_of(form).inputs[2]));
    case EigStatus::kSizeMismatch:
      return failure("sorvenat:sizeMismatch",
                     "d and z were handed to the solver with different lengths; expected vectors "
                     "of the same length.");
    case EigStatus::kNotRepresentable:
      // The arrowhead has no rank-one term: its matrix is the inputs'.
      if (form == EigForm::kArrowhead) break;
      return failure("sorvenat:rankOneOverflow", contract::rank_one_overflow_message());
    // An arrowhead's kNotRepresentable ends here too, through the break above: whatever leaves the
    // switch gets the range message below.
    case EigStatus::kOutOfRange:
    case EigStatus::kOk:
      break;
  }
  return failure("sorvenat:outOfRange",
                 format("The eigenvalues or eigenvectors could not be made sound within the double "
                        "range for these data; expected d, z and %s whose matrix %s is well "
                        "inside it.",
                        names_of(form).inputs[2], matrix_of(form)));
}

}  // namespace

GatewayError eig_status_error(EigForm form, EigStatus status, std::int64_t page,
                              std::int64_t pages) {
  GatewayError error = status_error(form, status);
  // page is 0-based but the message counts from 1: page = 2 with pages = 5 adds " (column 3)". A
  // single page gets no suffix.
  if (pages > 1) error.message += format(" (column %lld)", static_cast<long long>(page + 1));
  return error;
}

}  // namespace sorvenat::gateway
