// The stand-in array library's side door for the loader: making arrays of any
// class, inspecting and freeing them, checking their guard zones and making a
// chosen creation fail. A module never calls these.
#pragma once

#include <cstdint>

#include "gateway/mex_api.h"

// Array classes the stand-in knows; element sizes 8, 4, 2 (UTF-16) and 1.
enum : mx_int {
  kMxhDouble = 0,
  kMxhSingle = 1,
  kMxhChar = 2,
  kMxhLogical = 3,
};

extern "C" {

// A zero-filled rows-by-cols array; 0 for a bad class or shape, when the
// allocation fails, or when the armed creation failure hits.
SORVENAT_MX_API mx_pointer mxh_create(mx_int class_id, mx_int is_complex, mx_int is_sparse,
                                      mx_int rows, mx_int cols);
// The same with ndim dimensions (fewer than two padded with ones, trailing
// ones past the second dropped); mxh_cols then reports the product of all
// dimensions after the first.
SORVENAT_MX_API mx_pointer mxh_create_nd(mx_int class_id, mx_int is_complex, mx_int is_sparse,
                                         mx_int ndim, const mx_int* dims);
// Frees a live array (records a fault for anything else).
SORVENAT_MX_API void mxh_destroy(mx_pointer array);
SORVENAT_MX_API mx_int mxh_is_live(mx_pointer array);

SORVENAT_MX_API mx_int mxh_class(mx_pointer array);
SORVENAT_MX_API mx_int mxh_is_complex(mx_pointer array);
SORVENAT_MX_API mx_int mxh_is_sparse(mx_pointer array);
SORVENAT_MX_API mx_int mxh_rows(mx_pointer array);
SORVENAT_MX_API mx_int mxh_cols(mx_pointer array);
// Number of dimensions (at least 2) and the dimensions themselves.
SORVENAT_MX_API mx_int mxh_ndims(mx_pointer array);
SORVENAT_MX_API const mx_int* mxh_dims(mx_pointer array);
SORVENAT_MX_API mx_int mxh_element_size(mx_pointer array);
// Raw element storage (rows*cols elements of the class's size); the
// imaginary part is null for a real array.
SORVENAT_MX_API void* mxh_real_data(mx_pointer array);
SORVENAT_MX_API void* mxh_imag_data(mx_pointer array);

// 1 when the guard zones around the array's data are as they were written.
SORVENAT_MX_API mx_int mxh_guards_intact(mx_pointer array);

// Creation numbers: every array made (by mxh_create, MXDUPLICATEARRAY or
// MXCREATEDOUBLEMATRIX*) gets the next number.
SORVENAT_MX_API std::int64_t mxh_creation_count();
// Writes the handles of the live arrays made after the count stood at mark (at most
// capacity) and returns how many there are.
SORVENAT_MX_API mx_int mxh_live_since(std::int64_t mark, mx_pointer* out, mx_int capacity);
SORVENAT_MX_API mx_int mxh_live_count();

// Bytes of element data held by the live arrays (real and imaginary parts;
// guard zones not counted), the most they have come to since the last reset,
// and that reset (the peak starts again from what is live now).
SORVENAT_MX_API std::int64_t mxh_live_bytes();
SORVENAT_MX_API std::int64_t mxh_peak_live_bytes();
SORVENAT_MX_API void mxh_reset_peak_live_bytes();

// Makes the k-th creation from now fail (k >= 1); k <= 0 disarms.
SORVENAT_MX_API void mxh_fail_creation(mx_int k);

// Misuse seen by the library (a call with a handle that is not a live array,
// a double free): a text, empty when there was none, and its reset.
SORVENAT_MX_API const char* mxh_fault_log();
SORVENAT_MX_API void mxh_clear_fault_log();

}  // extern "C"
