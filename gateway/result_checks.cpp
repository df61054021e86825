/*
 * Turns a result that could not be made sound into the error the caller sees, first writing a
 * clause for what went wrong and then setting it into the common message.
 */
#include "gateway/result_checks.h"

#include <cmath>
#include <cstdio>

namespace sorvenat::gateway {

GatewayError out_of_range(const guard::UnsoundResult& unsound) {
  char what[160];
  // The eigenvector case is tested first because its message uses neither index nor value.
  if (unsound.vectors) {
    std::snprintf(what, sizeof what,
                  "an eigenvector's residual norm(A*q - lambda*q) came out above 8*n*eps*norm(A)");
  } else if (!std::isfinite(unsound.value)) {
    std::snprintf(what, sizeof what, "lambda(%d) came out %s", unsound.index,
                  std::isnan(unsound.value) ? "NaN" : "infinite");
  } else {
    // Seventeen significant digits show a double exactly enough to tell it from a pole it barely
    // passed.
    std::snprintf(what, sizeof what, "lambda(%d) = %.17g came out outside [d(%d), d(%d)]",
                  unsound.index, unsound.value, unsound.index, unsound.index + 1);
  }
  char text[512];
  std::snprintf(text, sizeof text,
                "%s; the solver's intermediate values left the double range for these data, also "
                "after rescaling. Expected d, z and rho whose pole gaps are not far below the "
                "double resolution of the size of the matrix, max|d| + rho*norm(z)^2.",
                what);
  return GatewayError{"sorvenat:outOfRange", text};
}

}  // namespace sorvenat::gateway
