// eigen_update under an explicit plan, on a test problem.
#pragma once

#include <vector>

#include "execution_plan.h"
#include "problems.h"

namespace sorvenat::testing {

inline Decomposition solve_with(const ExecutionPlan& plan, const Problem& p, bool vectors) {
  const index_t n = static_cast<index_t>(p.d.size());
  const index_t want = vectors ? 1 : 0;
  const index_t ld = vectors ? n : 1;
  const std::size_t size = p.d.size();
  Decomposition out;
  out.lambda.assign(size, 0.0);
  out.q.assign(vectors ? size * size : 1, 0.0);
  out.z_after = p.z;
  // Without vectors the work vector is part of the result: it holds the
  // delta vector of the last root.
  std::vector<double> work(vectors ? size * size : size, -1.0);
  eigen_update_with(plan, &want, &n, out.lambda.data(), work.data(), &ld, &p.rho, p.d.data(),
                    out.z_after.data(), out.q.data(), &ld);
  if (!vectors) out.q = work;
  return out;
}

}  // namespace sorvenat::testing
