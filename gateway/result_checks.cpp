#include "result_checks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sorvenat::gateway {
namespace {

GatewayError out_of_range(const char* what) {
  char text[512];
  std::snprintf(text, sizeof text,
                "%s; the solver's intermediate values left the double range for these data. "
                "Expected d, z and rho of scales that keep rho, 1/rho, the squares z_j^2 and the "
                "pole gaps well inside the range of doubles (for instance rescale d and rho).",
                what);
  return GatewayError{"sorvenat:outOfRange", text};
}

}  // namespace

std::optional<GatewayError> check_results(index_t n, const double* d, const double* lambda,
                                          const double* q, bool vectors) {
  char what[160];
  for (index_t i = 0; i < n; ++i) {
    const double l = lambda[i];
    const bool above_pole = d[i] <= l;
    const bool below_next = i + 1 == n || l <= d[i + 1];
    if (std::isfinite(l) && above_pole && below_next) continue;
    if (!std::isfinite(l)) {
      std::snprintf(what, sizeof what, "lambda(%d) came out %s", i + 1,
                    std::isnan(l) ? "NaN" : "infinite");
    } else {
      std::snprintf(what, sizeof what, "lambda(%d) = %.17g came out outside [d(%d), d(%d)]", i + 1,
                    l, i + 1, i + 2);
    }
    return out_of_range(what);
  }
  if (!vectors) return std::nullopt;
  const std::int64_t count = static_cast<std::int64_t>(n) * n;
  for (std::int64_t k = 0; k < count; ++k) {
    if (std::isfinite(q[k])) continue;
    std::snprintf(what, sizeof what, "Q(%lld,%lld) came out %s", static_cast<long long>(k % n + 1),
                  static_cast<long long>(k / n + 1), std::isnan(q[k]) ? "NaN" : "infinite");
    return out_of_range(what);
  }
  return std::nullopt;
}

}  // namespace sorvenat::gateway
