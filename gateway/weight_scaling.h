// Keeping the largest root within reach of its iteration.
//
// For n >= 3 the largest-root iteration never looks further than rho to the
// right of d_n, which is enough while sum z_j^2 <= 1 (the root moves at most
// rho * sum z_j^2 away from d_n). For a longer z the gateway hands the driver
// the same matrix written as diag(d) + (rho*||z||^2) * u*u' with u = z/||z||.
#pragma once

#include "types.h"

namespace sorvenat::gateway {

struct WeightScaling {
  bool applies = false;  // z is too long and gets rescaled
  double norm = 1.0;     // ||z(1..n)||
  double rho = 0.0;      // rho * ||z||^2, the weight of the rescaled update
  bool rho_overflows = false;
  index_t vanishing_weight = 0;  // 1-based j whose z_j/||z|| underflows to 0, or 0
};

// n >= 3, z(1..n) finite and non-zero, rho finite and positive.
WeightScaling weight_scaling(index_t n, const double* z, double rho);

}  // namespace sorvenat::gateway
