// The arrowhead [diag(d) z; z' alpha] by the inverse of A - sigma I, a
// rank-one problem of order n + 1 (arrowhead_eig.h, docs/numerics.md).
#pragma once

#include <cstddef>
#include <span>

#include "eig/rank_one_eig.h"

namespace sorvenat::arrow {

// As arrowhead_eig (normwise), for finite data with z != 0.
EigStatus normwise_arrowhead(const CallContext& context, std::span<const double> d,
                             std::span<const double> z, double alpha, std::span<double> lambda,
                             double* q, std::ptrdiff_t ldq);

}  // namespace sorvenat::arrow
