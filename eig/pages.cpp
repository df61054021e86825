#include "eig/pages.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "contract/order_limits.h"
#include "driver/execution_plan.h"

namespace sorvenat {

PagePlan plan_pages(const CallContext& context, index_t n, std::int64_t pages) {
  CallContext default_plan = context;
  default_plan.threads = 0;
  if (pages <= 1 || plan_for(default_plan, n).threads > 1) return {1, context};
  CallContext serial = context;
  serial.threads = 1;
  if (context.threads > 0) {
    const int threads = plan_for(context, n).threads;  // the request, capped
    return {static_cast<int>(std::min<std::int64_t>(threads, pages)), serial};
  }
  // The count as an int before it becomes a double: 32-bit x86 converts a
  // 64-bit integer on the x87 stack. Beyond 2^31 - 1 pages the pooled order
  // is capped below anyway.
  const int count = static_cast<int>(std::min<std::int64_t>(pages, INT_MAX));
  const double order = std::ceil(n * std::sqrt(static_cast<double>(count)));
  const auto pooled =
      static_cast<index_t>(std::min(order, static_cast<double>(kMaxOrderWithVectors)));
  const int threads = plan_for(default_plan, pooled).threads;
  return {static_cast<int>(std::min<std::int64_t>(threads, pages)), serial};
}

}  // namespace sorvenat
