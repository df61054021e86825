// The roots of the arrowhead's own equation
//
//     g(lambda) = lambda - alpha + sum_j w_j / (p_j - lambda)
//
// finished to the normwise bound from starts a few eps ||A|| away (the
// shifted inverse's eigenvalues) by the solver's lane kernels, one root per
// lane, one pass over the poles per step as a rule (docs/numerics.md, "The
// arrowhead and the Hermitian problems").
#pragma once

#include <span>
#include <vector>

#include "accurate/accurate_roots.h"
#include "driver/execution_plan.h"

namespace sorvenat::arrow {

// The m + 1 roots of the arrowhead's completed `secular` (m >= 1 poles),
// root i (0-based) from starts[i] in its bracket (p_{i-1}, p_i), ascending.
// weight: m doubles, weight_j^2 = w_j (the lane kernels square them). Each
// root takes Newton steps on h = (p_k - lambda) g(lambda), p_k the bracket
// pole nearer the estimate (exact where g is one pole's term plus a line);
// where the start lies outside the bracket, a step leaves it or the steps
// do not settle, accurate_root finishes it instead. The same bits for
// every plan.
std::vector<double> finished_roots(const ExecutionPlan& plan,
                                   const accurate::AccurateSecular& secular,
                                   std::span<const double> weight, std::span<const double> starts);

}  // namespace sorvenat::arrow
