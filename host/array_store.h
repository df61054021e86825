// Inside the stand-in array library: the arrays, each with guard zones around
// its data, and the registry of the live ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gateway/mex_api.h"

namespace sorvenat::host {

struct Array {
  mx_int class_id = 0;
  bool is_complex = false;
  bool is_sparse = false;
  mx_int rows = 0;
  mx_int cols = 0;  // the product of every dimension after the first
  // Every dimension, at least two (trailing ones past the second dropped),
  // in both widths the size calls hand out.
  std::vector<mx_int> dims;
  std::vector<std::intptr_t> wide_dims;
  std::size_t element_size = 8;
  std::int64_t serial = 0;
  // Each part is one block: guard, data, guard.
  unsigned char* real_block = nullptr;
  unsigned char* imag_block = nullptr;

  std::size_t data_bytes() const;
  void* real_data() const;
  void* imag_data() const;
};

inline constexpr std::size_t kGuardBytes = 64;

// The registered array behind a handle, or null (the misuse is logged under
// the name of the call).
Array* find_array(mx_pointer handle, const char* call);

// A new registered zero-filled array; null on a bad class or shape, a failed
// allocation or an armed creation failure.
Array* create_array(mx_int class_id, bool is_complex, bool is_sparse, std::int64_t rows,
                    std::int64_t cols);
// The same with the dimensions dims[0..ndim): fewer than two are padded
// with ones, trailing ones past the second are dropped.
Array* create_nd_array(mx_int class_id, bool is_complex, bool is_sparse, std::int64_t ndim,
                       const std::int64_t* dims);
void destroy_array(mx_pointer handle);
bool guards_intact(const Array& array);

void log_fault(const std::string& what);

inline mx_pointer handle_of(const Array* array) {
  return reinterpret_cast<mx_pointer>(array);
}

}  // namespace sorvenat::host
