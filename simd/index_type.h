// The integer of every order, index, count and stride: 32-bit signed on
// every build, so that the 64-bit and the 32-bit modules see the same
// values. Defined at the lowest layer, which the lane kernels are.
#pragma once

#include <cstdint>

namespace sorvenat {

using index_t = std::int32_t;

}  // namespace sorvenat
