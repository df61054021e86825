// libmx stand-in: the array calls a module makes, under the host's names.
// Each takes its arguments by reference. Both families of size calls are
// offered: the "700" variants with 32-bit sizes, and the plain names with
// pointer-sized sizes (32 bits on a 32-bit build), so a module bound to the
// wrong family for its build shows up at once.
#include <cstdint>
#include <cstring>

#include "gateway/mex_api.h"
#include "host/array_store.h"
#include "host/host_arrays.h"

namespace {

using sorvenat::host::Array;
using sorvenat::host::find_array;
using mx_size = std::intptr_t;

// Returns a new array with its own storage, or 0 when the argument is null, the handle is not
// found or creation fails. The source is read again after create_array, so creating an array must
// not invalidate pointers to existing ones.
mx_pointer duplicate(const mx_pointer* array) {
  if (array == nullptr) return 0;
  const Array* source = find_array(*array, "MXDUPLICATEARRAY");
  if (source == nullptr) return 0;
  Array* copy = sorvenat::host::create_array(source->class_id, source->is_complex,
                                             source->is_sparse, source->rows, source->cols);
  if (copy == nullptr) return 0;
  // The copy has the source's class, rows and cols, so the source's byte count fits it too. The
  // imaginary part is copied only when there is one.
  std::memcpy(copy->real_data(), source->real_data(), source->data_bytes());
  if (source->is_complex) std::memcpy(copy->imag_data(), source->imag_data(), source->data_bytes());
  return sorvenat::host::handle_of(copy);
}

// Adds a null check on the reference itself before find_array judges the handle; call is the name
// of the library function the module used.
const Array* lookup(const mx_pointer* array, const char* call) {
  return array != nullptr ? find_array(*array, call) : nullptr;
}

// The characters of a char array into text[0..length), blank-padded;
// 0 when all of them fitted.
mx_int get_string(const mx_pointer* array, char* text, std::int64_t length, const char* call) {
  const Array* a = lookup(array, call);
  // A negative length also stands for a missing one, as both callers pass -1 for a null length
  // pointer; text is then left unwritten.
  if (text == nullptr || length < 0) return 1;
  // Blanks go in before the class check, so even a failed call on a valid buffer leaves defined
  // characters. No terminating null is written, as Fortran strings have none.
  for (std::int64_t k = 0; k < length; ++k) text[k] = ' ';
  if (a == nullptr || a->class_id != kMxhChar) return 1;
  // The element count comes from the byte size, so it covers every dimension of the array.
  const auto count = static_cast<std::int64_t>(a->data_bytes() / a->element_size);
  const auto* chars = static_cast<const std::uint16_t*>(a->real_data());
  const std::int64_t copied = count < length ? count : length;
  for (std::int64_t k = 0; k < copied; ++k) {
    // Codes above 127 have no ASCII character and become a question mark, so each element still
    // takes exactly one position.
    text[k] = chars[k] <= 127 ? static_cast<char>(chars[k]) : '?';
  }
  // With 5 characters and length 3, the first 3 are copied and the result is 1; with length 8, 3
  // blanks follow and the result is 0.
  return count <= length ? 0 : 1;
}

// Takes 64-bit sizes so that both families of size calls can share it. Any non-zero complexity
// asks for a complex array.
mx_pointer create_double(std::int64_t m, std::int64_t n, std::int64_t complexity) {
  return sorvenat::host::handle_of(
      sorvenat::host::create_array(kMxhDouble, complexity != 0, false, m, n));
}

// Size is the integer type of the calling family, 32-bit or pointer-sized; dimensions are widened
// to 64 bits before the common creation call.
template <class Size>
mx_pointer create_double_array(Size ndim, const Size* dims, std::int64_t complexity) {
  std::int64_t shape[64];
  // The limit of 64 is the size of shape. A bad count or a missing dimension list becomes -1, so
  // the loop below copies nothing and create_nd_array receives a count no array can have.
  if (ndim < 0 || ndim > 64 || (ndim > 0 && dims == nullptr)) ndim = -1;
  for (Size k = 0; k < ndim; ++k) shape[k] = dims[k];
  return sorvenat::host::handle_of(
      sorvenat::host::create_nd_array(kMxhDouble, complexity != 0, false, ndim, shape));
}

}  // namespace

extern "C" {

SORVENAT_MX_API mx_pointer MXDUPLICATEARRAY(const mx_pointer* array) {
  return duplicate(array);
}

// Points into the array's own storage, so writes through it change the array. The class is not
// checked here.
SORVENAT_MX_API double* MXGETPR(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETPR");
  return a != nullptr ? static_cast<double*>(a->real_data()) : nullptr;
}

// The older interface's separate imaginary part (this library stores a
// complex array's parts apart, as that interface hands them out).
SORVENAT_MX_API double* MXGETPI(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETPI");
  return a != nullptr ? static_cast<double*>(a->imag_data()) : nullptr;
}

// An array that is not found gives 0, the same answer as for one with no rows; the other queries
// here fall back to 0 or null in the same way.
SORVENAT_MX_API mx_int MXGETM700(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETM700");
  return a != nullptr ? a->rows : 0;
}
SORVENAT_MX_API mx_int MXGETN700(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETN700");
  return a != nullptr ? a->cols : 0;
}
// The sizes and the flag are dereferenced without a check, so all three pointers must be valid;
// only the dimension list of the N-D creators may be null.
SORVENAT_MX_API mx_pointer MXCREATEDOUBLEMATRIX700(const mx_int* m, const mx_int* n,
                                                   const mx_int* complexity) {
  return create_double(*m, *n, *complexity);
}

SORVENAT_MX_API mx_pointer MXCREATEDOUBLEARRAY700(const mx_int* ndim, const mx_int* dims,
                                                  const mx_int* complexity) {
  return create_double_array(*ndim, dims, *complexity);
}
SORVENAT_MX_API mx_int MXGETNUMBEROFDIMENSIONS700(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETNUMBEROFDIMENSIONS700");
  return a != nullptr ? static_cast<mx_int>(a->dims.size()) : 0;
}
// Hands out the array's own list, not a copy, so the pointer is good only while the array lives.
// It has as many entries as MXGETNUMBEROFDIMENSIONS700 reports.
SORVENAT_MX_API const mx_int* MXGETDIMENSIONS700(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETDIMENSIONS700");
  return a != nullptr ? a->dims.data() : nullptr;
}

// Only the sizes are pointer-sized; the complexity flag stays an mx_int in both families.
SORVENAT_MX_API mx_pointer MXCREATEDOUBLEARRAY(const mx_size* ndim, const mx_size* dims,
                                               const mx_int* complexity) {
  return create_double_array(*ndim, dims, *complexity);
}
SORVENAT_MX_API mx_size MXGETNUMBEROFDIMENSIONS(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETNUMBEROFDIMENSIONS");
  return a != nullptr ? static_cast<mx_size>(a->wide_dims.size()) : 0;
}
// The caller steps through the list by the width of mx_size, so it needs a list stored at that
// width; dims, with its 32-bit entries, would be misread on a 64-bit build.
SORVENAT_MX_API const mx_size* MXGETDIMENSIONS(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETDIMENSIONS");
  return a != nullptr ? a->wide_dims.data() : nullptr;
}

SORVENAT_MX_API mx_size MXGETM(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETM");
  return a != nullptr ? a->rows : 0;
}
SORVENAT_MX_API mx_size MXGETN(const mx_pointer* array) {
  const Array* a = lookup(array, "MXGETN");
  return a != nullptr ? a->cols : 0;
}
SORVENAT_MX_API mx_pointer MXCREATEDOUBLEMATRIX(const mx_size* m, const mx_size* n,
                                                const mx_int* complexity) {
  return create_double(*m, *n, *complexity);
}

// An array that is not found answers 0 here, as in the other type tests, so 0 does not prove that
// the array exists with another class.
SORVENAT_MX_API mx_int MXISDOUBLE(const mx_pointer* array) {
  const Array* a = lookup(array, "MXISDOUBLE");
  return a != nullptr && a->class_id == kMxhDouble ? 1 : 0;
}
SORVENAT_MX_API mx_int MXISCOMPLEX(const mx_pointer* array) {
  const Array* a = lookup(array, "MXISCOMPLEX");
  return a != nullptr && a->is_complex ? 1 : 0;
}
SORVENAT_MX_API mx_int MXISSPARSE(const mx_pointer* array) {
  const Array* a = lookup(array, "MXISSPARSE");
  return a != nullptr && a->is_sparse ? 1 : 0;
}

SORVENAT_MX_API mx_int MXISCHAR(const mx_pointer* array) {
  const Array* a = lookup(array, "MXISCHAR");
  return a != nullptr && a->class_id == kMxhChar ? 1 : 0;
}
// The last parameter is the hidden length passed for the text argument. It is unused but keeps the
// signature matching the call; only *length bounds what is written.
SORVENAT_MX_API mx_int MXGETSTRING700(const mx_pointer* array, char* text, const mx_int* length,
                                      mx_char_length /*text_length*/) {
  return get_string(array, text, length != nullptr ? *length : -1, "MXGETSTRING700");
}
SORVENAT_MX_API mx_int MXGETSTRING(const mx_pointer* array, char* text, const mx_size* length,
                                   mx_char_length /*text_length*/) {
  return get_string(array, text, length != nullptr ? *length : -1, "MXGETSTRING");
}

}  // extern "C"
