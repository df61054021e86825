/* The complex functions called with C99 double _Complex arrays: their
 * layout is the interleaved one sorvenat.h takes. */
#include <complex.h>
#include <string.h>

#include <sorvenat/sorvenat.h>

int sorvenat_complex_from_c(double* lambda, double* q) {
  const double d[3] = {1.0, 2.0, 3.0};
  const double _Complex z[3] = {1.0 + 1.0 * I, -2.0 * I, 0.5};
  double _Complex vectors[16];
  const int code = sorvenat_arrow_complex(3, d, (const double*)z, 0.25, lambda,
                                          (double*)vectors, 4);
  memcpy(q, vectors, sizeof vectors);
  return code;
}
