/*
 * Copies with a loop unrolled seven times when both strides are 1, and with two running offsets
 * otherwise.
 */
#include "driver/copy_strided.h"

#include <cstddef>

namespace sorvenat {

void copy_strided(index_t n, const double* x, index_t incx, double* y, index_t incy) {
  const index_t count = n;
  if (count <= 0) return;
  const index_t sx = incx;
  const index_t sy = incy;

  if (sx == 1 && sy == 1) {
    // Remainder of n mod 7 first, then blocks of seven.
    const index_t m = count % 7;
    // With n = 17, m = 3: elements 0 to 2 go here, then blocks start at 3 and 10.
    for (index_t k = 0; k < m; ++k) y[k] = x[k];
    if (count < 7) return;
    for (index_t k = m; k < count; k += 7) {
      y[k] = x[k];
      y[k + 1] = x[k + 1];
      y[k + 2] = x[k + 2];
      y[k + 3] = x[k + 3];
      y[k + 4] = x[k + 4];
      y[k + 5] = x[k + 5];
      y[k + 6] = x[k + 6];
    }
    return;
  }

  // With n = 4 and a stride of -2 the walk starts at offset 6 and visits 6, 4, 2, 0.
  std::ptrdiff_t ix = (sx >= 0) ? 0 : static_cast<std::ptrdiff_t>(1 - count) * sx;
  std::ptrdiff_t iy = (sy >= 0) ? 0 : static_cast<std::ptrdiff_t>(1 - count) * sy;
  for (index_t k = 0; k < count; ++k) {
    y[iy] = x[ix];
    ix += sx;
    iy += sy;
  }
}

}  // namespace sorvenat
