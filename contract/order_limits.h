// The orders every door admits.
#pragma once

#include "solver/types.h"

namespace sorvenat {

// The largest order whose n-by-n arrays still count their elements in a
// 32-bit signed integer, as the MATLAB host counts them: 46340^2 <= 2^31 - 1
// < 46341^2. The C API keeps the same limit, so that the same data give the
// same answer or the same error through every door.
inline constexpr index_t kMaxOrderWithVectors = 46340;

}  // namespace sorvenat
