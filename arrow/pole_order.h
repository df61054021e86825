// The rows of d in ascending order of their values, ties in the order given
// (-0 equal to +0): a stable sort, by the bits of d for all but short
// vectors.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sorvenat::arrow {

// rows[j] is the row of the j-th smallest d. d finite.
std::vector<std::size_t> ascending_rows(std::span<const double> d);

}  // namespace sorvenat::arrow
