#include "eig/pages.h"

#include <algorithm>
#include <cmath>

#include "contract/order_limits.h"
#include "driver/execution_plan.h"

namespace sorvenat {

int page_threads(index_t n, std::int64_t pages, bool want_vectors) {
  if (pages <= 1 || plan_from_environment(n, want_vectors).threads > 1) return 1;
  const double order = std::ceil(n * std::sqrt(static_cast<double>(pages)));
  const auto pooled =
      static_cast<index_t>(std::min(order, static_cast<double>(kMaxOrderWithVectors)));
  const int threads = plan_from_environment(pooled, want_vectors).threads;
  return static_cast<int>(std::min<std::int64_t>(threads, pages));
}

}  // namespace sorvenat
