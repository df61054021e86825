/*
 * Creates host arrays and pairs each handle with its data pointer in a Made. The creating
 * functions report no errors themselves: the caller passes the result to usable with the expected
 * element count and, if that fails, builds its error with creation_failure.
 */
#include "gateway/made_arrays.h"

#include <cstdio>

namespace sorvenat::gateway {

// Null data is accepted for an array without elements, where there is nothing to point at; a zero
// handle is always a failure.
bool usable(const Made& array, std::int64_t elements) {
  return array.handle != 0 && (elements == 0 || array.data != nullptr);
}

GatewayError creation_failure(const char* what, std::int64_t rows, std::int64_t cols) {
  char text[256];
  std::snprintf(text, sizeof text,
                "The host could not create the %s (%lld-by-%lld double array); expected enough "
                "memory for it.",
                what, static_cast<long long>(rows), static_cast<long long>(cols));
  return GatewayError{"sorvenat:arrayCreationFailed", text};
}

GatewayError creation_failure(const char* what, std::int64_t rows, std::int64_t cols,
                              std::int64_t pages) {
  // A single page is a plain matrix, so its message gives two dimensions, as create_pages makes
  // it.
  if (pages == 1) return creation_failure(what, rows, cols);
  char text[256];
  std::snprintf(text, sizeof text,
                "The host could not create the %s (%lld-by-%lld-by-%lld double array); expected "
                "enough memory for it.",
                what, static_cast<long long>(rows), static_cast<long long>(cols),
                static_cast<long long>(pages));
  return GatewayError{"sorvenat:arrayCreationFailed", text};
}

Made duplicate(const mx_pointer* input) {
  Made copy;
  copy.handle = MXDUPLICATEARRAY(input);
  // The data pointer is asked for only when the copy exists.
  if (copy.handle != 0) copy.data = MXGETPR(&copy.handle);
  return copy;
}

Made create_matrix(mx_int rows, mx_int cols) {
  // The host's functions take their arguments by address, so the flag 0 for a real array needs a
  // variable.
  const mx_int real = 0;
  Made matrix;
  matrix.handle = MX_CREATE_DOUBLE_MATRIX(&rows, &cols, &real);
  if (matrix.handle != 0) matrix.data = MXGETPR(&matrix.handle);
  return matrix;
}

Made create_pages(mx_int rows, mx_int cols, mx_int pages) {
  if (pages == 1) return create_matrix(rows, cols);
  const mx_int real = 0;
  const mx_int ndim = 3;
  const mx_int dims[3] = {rows, cols, pages};
  Made array;
  array.handle = MX_CREATE_DOUBLE_ARRAY(&ndim, dims, &real);
  if (array.handle != 0) array.data = MXGETPR(&array.handle);
  return array;
}

std::int64_t elements_of(const mx_pointer* input) {
  // The cast widens the whole product to 64 bits.
  return static_cast<std::int64_t>(MX_GETM(input)) * MX_GETN(input);
}

}  // namespace sorvenat::gateway
