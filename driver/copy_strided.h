// Strided copy of a vector of doubles.
#pragma once

#include "solver/types.h"

namespace sorvenat {

// Copies n elements of x, read with stride incx, into y, written with stride
// incy. A negative stride walks its vector from the far end, as if it started
// at element (1 - n) * inc + 1; a zero stride re-reads or re-writes one
// element. Elements are copied as bit patterns.
void copy_strided(index_t n, const double* x, index_t incx, double* y, index_t incy);

}  // namespace sorvenat
