// Scalar types shared by the solver and the driver.
//
// Orders, indices and strides are index_t (index_type.h).
#pragma once

#include "simd/index_type.h"

namespace sorvenat {

// Where a root of order n >= 3 was found: lambda = d_k + tau, with k
// (0-based) its origin pole. The distances d_j - lambda are formed from it
// as (d_j - d_k) - tau without losing what lambda rounded away.
struct RootOrigin {
  index_t k;
  double tau;
};

}  // namespace sorvenat
