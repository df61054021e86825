// The weights of a term in the eigenvector basis, Z = U'V for the columns
// of V at once, each entry a dot product of fixed grouping so that the bits
// do not depend on threads, alignment or instruction set. See
// docs/numerics.md, "The weights z = U'V".
#pragma once

#include <cstddef>

#include "solver/types.h"

namespace sorvenat::update {

// The dot product of x and y (n elements each) in the grouping above.
double column_dot(std::size_t n, const double* x, const double* y);

// z (n-by-k, leading dimension n) = u' v, u n-by-n and v n-by-k (leading
// dimension n each), on `threads` threads. z must not overlap u or v.
void projected_weights(index_t n, index_t k, const double* u, const double* v, double* z,
                       int threads);

}  // namespace sorvenat::update
