// Arrays a gateway makes in the host during a call, and the error for one
// the host could not make.
#pragma once

#include <cstdint>

#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"

namespace sorvenat::gateway {

// An array made during the call, with its data address. The handle and, for
// an array with elements, the data are tested before anything is used.
struct Made {
  mx_pointer handle = 0;
  double* data = nullptr;
};

bool usable(const Made& array, std::int64_t elements);

// "The host could not create the <what> (rows-by-cols double array)".
GatewayError creation_failure(const char* what, std::int64_t rows, std::int64_t cols);
// The same for a rows-by-cols-by-pages array.
GatewayError creation_failure(const char* what, std::int64_t rows, std::int64_t cols,
                              std::int64_t pages);

// A deep copy of *input.
Made duplicate(const mx_pointer* input);
// A zero-filled rows-by-cols double matrix.
Made create_matrix(mx_int rows, mx_int cols);
// A zero-filled rows-by-cols-by-pages double array (a matrix for one page).
Made create_pages(mx_int rows, mx_int cols, mx_int pages);

// Elements of a caller's array: rows times columns, the columns counting
// every dimension after the first.
std::int64_t elements_of(const mx_pointer* input);

}  // namespace sorvenat::gateway
