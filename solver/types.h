// Scalar types shared by the solver and the driver.
//
// Every routine takes its arguments by reference: the address of a scalar or
// of the first element of an array. Orders, indices and strides are index_t
// (index_type.h).
#pragma once

#include <cstdint>

#include "simd/index_type.h"

namespace sorvenat {

// A logical flag as it is passed between routines or kept in static storage:
// true is all bits set (-1), false is 0, and a reader looks at the lowest bit.
using logical_t = std::int32_t;
inline constexpr logical_t kTrue = -1;
inline constexpr logical_t kFalse = 0;
inline constexpr bool is_true(logical_t flag) {
  return (flag & 1) != 0;
}

// Where a root of order n >= 3 was found: lambda = d_k + tau, with k
// (0-based) its origin pole. The distances d_j - lambda are formed from it
// as (d_j - d_k) - tau without losing what lambda rounded away.
struct RootOrigin {
  index_t k;
  double tau;
};

}  // namespace sorvenat
