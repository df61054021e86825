/*
 * Moves complex doubles between host arrays and std::complex<double> elements for both storage
 * forms. Input is borrowed in place when interleaved and otherwise merged into a copy. For output,
 * create_complex_pages makes the array, usable must then confirm it, and values are written either
 * straight through interleaved_elements or, when that gives null, by store_complex.
 */
#include "gateway/complex_arrays.h"

#include "gateway/input_rules.h"

namespace sorvenat::gateway {

std::optional<GatewayError> complex_data_of(const mx_pointer* array, int input, const char* name,
                                            std::int64_t count, ComplexInput& elements) {
  const ComplexStorage storage = complex_storage_of(array);
  // Comes before the null checks, so an empty input is accepted whatever pointers the host gives;
  // elements.data is left as it was.
  if (count == 0) return std::nullopt;
  if (storage.interleaved != nullptr) {
    // std::complex<double> is defined to be laid out as two doubles, real
    // part first, and its arrays as such pairs.
    elements.data = reinterpret_cast<const std::complex<double>*>(storage.interleaved);
    return std::nullopt;
  }
  if (storage.real == nullptr || storage.imag == nullptr) {
    return failure("sorvenat:inputUnreadable",
                   format("The host gave no data for input %d (%s); expected its real and "
                          "imaginary parts.",
                          input + 1, name));
  }
  elements.copy.resize(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < elements.copy.size(); ++k) {
    elements.copy[k] = std::complex<double>(storage.real[k], storage.imag[k]);
  }
  // data points into this struct's own copy, so a copied ComplexInput would still refer to the
  // original's buffer.
  elements.data = elements.copy.data();
  return std::nullopt;
}

bool usable(const MadeComplex& array, std::int64_t elements) {
  if (array.handle == 0) return false;
  // An array without elements needs no storage, so null pointers are accepted for it.
  if (elements == 0) return true;
  const ComplexStorage& s = array.storage;
  return s.interleaved != nullptr || (s.real != nullptr && s.imag != nullptr);
}

MadeComplex create_complex_pages(mx_int rows, mx_int cols, mx_int pages) {
  const mx_int complex = 1;
  MadeComplex array;
  if (pages == 1) {
    array.handle = MX_CREATE_DOUBLE_MATRIX(&rows, &cols, &complex);
  } else {
    const mx_int ndim = 3;
    const mx_int dims[3] = {rows, cols, pages};
    array.handle = MX_CREATE_DOUBLE_ARRAY(&ndim, dims, &complex);
  }
  // After a failed creation the storage is not queried; the zero handle makes usable return false.
  if (array.handle != 0) array.storage = complex_storage_of(&array.handle);
  return array;
}

std::complex<double>* interleaved_elements(const MadeComplex& array, std::size_t offset) {
  if (array.storage.interleaved == nullptr) return nullptr;
  // The offset is added after the cast and so counts complex elements: offset 3 skips six doubles.
  return reinterpret_cast<std::complex<double>*>(array.storage.interleaved) + offset;
}

void store_complex(const MadeComplex& array, std::size_t offset,
                   std::span<const std::complex<double>> values) {
  // Nothing is bounds-checked: the array must be usable and hold at least offset + values.size()
  // elements.
  if (std::complex<double>* target = interleaved_elements(array, offset)) {
    for (std::size_t k = 0; k < values.size(); ++k) target[k] = values[k];
    return;
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    array.storage.real[offset + k] = values[k].real();
    array.storage.imag[offset + k] = values[k].imag();
  }
}

}  // namespace sorvenat::gateway
