#include "result_checks.h"

#include <cmath>
#include <cstdio>

namespace sorvenat::gateway {

GatewayError out_of_range(const general::UnsoundResult& unsound) {
  const char* kind = std::isnan(unsound.value) ? "NaN" : "infinite";
  char what[160];
  if (unsound.column != 0) {
    std::snprintf(what, sizeof what, "Q(%d,%d) came out %s", unsound.row, unsound.column, kind);
  } else if (!std::isfinite(unsound.value)) {
    std::snprintf(what, sizeof what, "lambda(%d) came out %s", unsound.row, kind);
  } else {
    std::snprintf(what, sizeof what, "lambda(%d) = %.17g came out outside [d(%d), d(%d)]",
                  unsound.row, unsound.value, unsound.row, unsound.row + 1);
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
