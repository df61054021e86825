#include "residual_check.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>

#include "execution_plan.h"
#include "parallel_for.h"

namespace sorvenat::general {
namespace {

// Columns handed out to a thread at a time.
constexpr index_t kColumnsPerTask = 16;

// Column j of q: non-zero, finite, and within the bound.
bool column_within_bound(index_t m, const double* d, const double* z, double rho, double lambda,
                         const double* column, double bound) {
  double largest = 0.0;
  for (index_t i = 0; i < m; ++i) {
    const double magnitude = std::fabs(column[i]);
    if (!(magnitude <= largest)) largest = magnitude;  // a NaN is kept, and fails below
  }
  if (!(largest > 0.0 && largest <= std::numeric_limits<double>::max())) return false;
  // The column scaled by a power of two that brings its largest entry into
  // [1, 2): exact, and its squares and products neither overflow nor lose
  // the column to underflow.
  const int exponent = -std::ilogb(largest);
  double length_squared = 0.0;
  double projection = 0.0;  // z'u
  for (index_t i = 0; i < m; ++i) {
    const double u = std::ldexp(column[i], exponent);
    length_squared += u * u;
    projection += z[i] * u;
  }
  const double weight = rho * projection;
  double residual_squared = 0.0;
  for (index_t i = 0; i < m; ++i) {
    // (d_i - lambda_j) first: the diagonal part is formed without
    // cancelling against the rank-one part.
    const double r = (d[i] - lambda) * std::ldexp(column[i], exponent) + weight * z[i];
    residual_squared += r * r;
  }
  return std::sqrt(residual_squared) <= bound * std::sqrt(length_squared);
}

}  // namespace

bool residuals_within_bound(index_t m, const double* d, const double* z, double rho,
                            const double* lambda, const double* q) {
  if (m == 0) return true;
  const double first = std::fabs(lambda[0]);
  const double last = std::fabs(lambda[m - 1]);
  const double norm_a = first > last ? first : last;
  const double bound = kResidualBound * static_cast<double>(m) * 0x1p-53 * norm_a;

  // The columns are independent: shared out over the threads the solver
  // itself would use for this order.
  const index_t tasks = (m + kColumnsPerTask - 1) / kColumnsPerTask;
  const int threads = plan_from_environment(m, true).threads;
  std::atomic<index_t> next{0};
  std::atomic<bool> sound{true};
  parallel_for(threads < tasks ? threads : static_cast<int>(tasks), [&](int) {
    for (index_t t = next.fetch_add(1); t < tasks && sound.load(std::memory_order_relaxed);
         t = next.fetch_add(1)) {
      const index_t end = (t + 1) * kColumnsPerTask < m ? (t + 1) * kColumnsPerTask : m;
      for (index_t j = t * kColumnsPerTask; j < end; ++j) {
        const double* column = q + static_cast<std::ptrdiff_t>(j) * m;
        if (!column_within_bound(m, d, z, rho, lambda[j], column, bound)) {
          sound.store(false, std::memory_order_relaxed);
          return;
        }
      }
    }
  });
  return sound.load();
}

}  // namespace sorvenat::general
