// eigen_update under an explicit plan, on a test problem.
#pragma once

#include <vector>

#include "driver/execution_plan.h"
#include "tests/support/problems.h"

namespace sorvenat::testing {

inline Decomposition solve_with(const ExecutionPlan& plan, const Problem& p, bool vectors) {
  return solve_using(p, vectors, [&plan](auto... args) { eigen_update_with(plan, args...); });
}

}  // namespace sorvenat::testing
