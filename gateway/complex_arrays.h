// Complex double arrays across the host interface: a caller's complex
// input as interleaved std::complex<double> elements, and a complex output
// made in the host and filled from them, whichever of the two storage forms
// the host uses (gateway/mex_api.h, complex_storage_of).
#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gateway/gateway_error.h"
#include "gateway/mex_api.h"

namespace sorvenat::gateway {

// The elements of a caller's complex array: the host's own storage when it
// is interleaved, else a copy (the caller's array is never changed).
struct ComplexInput {
  const std::complex<double>* data = nullptr;
  std::vector<std::complex<double>> copy;
};

// count elements of the complex input number input (0-based), called name.
std::optional<GatewayError> complex_data_of(const mx_pointer* array, int input, const char* name,
                                            std::int64_t count, ComplexInput& elements);

// A complex array made during the call, in the host's storage form.
struct MadeComplex {
  mx_pointer handle = 0;
  ComplexStorage storage;
};

bool usable(const MadeComplex& array, std::int64_t elements);

// A zero-filled complex rows-by-cols-by-pages double array (a matrix for
// one page).
MadeComplex create_complex_pages(mx_int rows, mx_int cols, mx_int pages);

// The elements from `offset` on (column-major, counted in elements): the
// host's interleaved storage itself, or null when the parts are apart (the
// values are then handed to store_complex).
std::complex<double>* interleaved_elements(const MadeComplex& array, std::size_t offset);
// values into the elements from `offset` on.
void store_complex(const MadeComplex& array, std::size_t offset,
                   std::span<const std::complex<double>> values);

}  // namespace sorvenat::gateway
