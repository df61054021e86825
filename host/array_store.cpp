/*
 * Makes, tracks and frees guarded heap arrays, and answers questions about them through exported C
 * calls. An array's address is its handle, and one registry of live arrays decides whether a
 * handle may be followed. Both creation routes end in create_array, which counts the attempt,
 * checks the shape, allocates the blocks and registers the array last; destroy_array undoes this.
 * Lookups through find_array turn an unknown handle into a fault log entry and a neutral result.
 * The registry has no lock, so calls must not overlap between threads.
 */
#include "host/array_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "host/host_arrays.h"

namespace sorvenat::host {
namespace {

// Written into every guard zone; a module that writes one byte outside an
// array's data changes it.
constexpr unsigned char kGuardByte = 0xA5;

struct Store {
  std::unordered_map<mx_pointer, Array*> live;
  // Bytes of element data (real and imaginary parts, guard zones not
  // counted) of the live arrays, and the most they have come to since the
  // last reset.
  std::int64_t live_bytes = 0;
  std::int64_t peak_bytes = 0;
  // Counts attempts, refused and failed ones included, so the serials of live arrays may have
  // gaps.
  std::int64_t creations = 0;
  // Creations left up to and including the one that is to fail; 0 means disarmed.
  mx_int fail_countdown = 0;
  std::string faults;
};

// Built on first use, so it is ready even for a call made during another unit's static
// initialisation.
Store& store() {
  static Store s;
  return s;
}

// Size 0 marks an unknown class; create_array refuses it before dividing by the size.
std::size_t element_size_of(mx_int class_id) {
  switch (class_id) {
    case kMxhDouble:
      return 8;
    case kMxhSingle:
      return 4;
    case kMxhChar:
      return 2;
    case kMxhLogical:
      return 1;
    default:
      return 0;
  }
}

// The data starts kGuardBytes into the block: a 2-by-3 double array takes 64 + 48 + 64 = 176
// bytes, with its rear guard at offset 112. An empty array still gets both guards, so its data
// pointer is not null.
unsigned char* new_block(std::size_t data_bytes) {
  auto* block = static_cast<unsigned char*>(std::malloc(2 * kGuardBytes + data_bytes));
  if (block == nullptr) return nullptr;
  std::memset(block, kGuardByte, kGuardBytes);
  std::memset(block + kGuardBytes, 0, data_bytes);
  std::memset(block + kGuardBytes + data_bytes, kGuardByte, kGuardBytes);
  return block;
}

bool guard_intact(const unsigned char* zone) {
  for (std::size_t k = 0; k < kGuardBytes; ++k) {
    if (zone[k] != kGuardByte) return false;
  }
  return true;
}

// data_bytes must be the size the block was made with, as it locates the rear guard.
bool block_intact(const unsigned char* block, std::size_t data_bytes) {
  return guard_intact(block) && guard_intact(block + kGuardBytes + data_bytes);
}

// An armed failure counts down on every creation and hits on the chosen one.
bool creation_fails() {
  Store& s = store();
  ++s.creations;
  if (s.fail_countdown <= 0) return false;
  // Armed with 2, the next creation leaves 1 and goes ahead, the one after reaches 0 and fails.
  // The counter then reads as disarmed, so a failure hits once.
  return --s.fail_countdown == 0;
}

std::int64_t bytes_held(const Array& array) {
  const auto part = static_cast<std::int64_t>(array.data_bytes());
  return array.imag_block != nullptr ? 2 * part : part;
}

}  // namespace

std::size_t Array::data_bytes() const {
  // Widened before multiplying: 50000 by 50000 elements already exceed a 32-bit int.
  return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols) * element_size;
}
void* Array::real_data() const {
  return real_block + kGuardBytes;
}
void* Array::imag_data() const {
  return imag_block != nullptr ? imag_block + kGuardBytes : nullptr;
}

// Running out of memory here must not disturb the caller, so the entry may be lost or cut short.
void log_fault(const std::string& what) {
  try {
    store().faults += what;
    store().faults += '\n';
  } catch (...) {
  }
}

// The handle is only compared as a key, not dereferenced, so a freed or arbitrary value can be
// looked up. Zero is logged like any other unknown handle.
Array* find_array(mx_pointer handle, const char* call) {
  const Store& s = store();
  const auto found = s.live.find(handle);
  if (found != s.live.end()) return found->second;
  log_fault(std::string(call) + ": handle " + std::to_string(handle) + " is not a live array");
  return nullptr;
}

Array* create_array(mx_int class_id, bool is_complex, bool is_sparse, std::int64_t rows,
                    std::int64_t cols) {
  const std::size_t element_size = element_size_of(class_id);
  // Called before the arguments are checked, so that a refused request also counts and can use up
  // an armed failure.
  const bool fails = creation_fails();
  if (element_size == 0 || rows < 0 || cols < 0 || rows > INT32_MAX || cols > INT32_MAX)
    return nullptr;
  if (fails) return nullptr;
  // Refuse what cannot be addressed rather than wrapping the byte count.
  const auto elements =
      static_cast<unsigned long long>(rows) * static_cast<unsigned long long>(cols);
  // Dividing the limit keeps the test itself from overflowing. The guards are taken off first, and
  // the final halving leaves room for an imaginary part, though it applies to real arrays too.
  if (elements > (SIZE_MAX - 2 * kGuardBytes) / element_size / 2) return nullptr;

  auto* array = new (std::nothrow) Array;
  if (array == nullptr) return nullptr;
  array->class_id = class_id;
  array->is_complex = is_complex;
  array->is_sparse = is_sparse;
  array->rows = static_cast<mx_int>(rows);
  array->cols = static_cast<mx_int>(cols);
  array->element_size = element_size;
  // The count already includes this creation: after a mark of 5 the next array gets serial 6,
  // which mxh_live_since finds as greater than the mark.
  array->serial = store().creations;
  array->real_block = new_block(array->data_bytes());
  if (is_complex) array->imag_block = new_block(array->data_bytes());
  // Either block may be the one that failed; free accepts null, so one path releases both.
  if (array->real_block == nullptr || (is_complex && array->imag_block == nullptr)) {
    std::free(array->real_block);
    std::free(array->imag_block);
    delete array;
    return nullptr;
  }
  // The vectors and the map can throw. The byte totals change only after the insertion has
  // succeeded, so the handler has just the array itself to undo.
  try {
    array->dims = {array->rows, array->cols};
    array->wide_dims = {array->rows, array->cols};
    Store& s = store();
    s.live.emplace(handle_of(array), array);
    s.live_bytes += bytes_held(*array);
    s.peak_bytes = std::max(s.peak_bytes, s.live_bytes);
  } catch (...) {
    std::free(array->real_block);
    std::free(array->imag_block);
    delete array;
    return nullptr;
  }
  return array;
}

// Dimensions {4, 3, 2, 1} become {4, 3, 2}, stored as 4 rows and 3*2 = 6 columns; {5} becomes 5 by
// 1, and no dimensions at all give 1 by 1.
Array* create_nd_array(mx_int class_id, bool is_complex, bool is_sparse, std::int64_t ndim,
                       const std::int64_t* dims) {
  if (ndim < 0 || (ndim > 0 && dims == nullptr)) {
    creation_fails();  // still counts as a creation
    return nullptr;
  }
  std::vector<std::int64_t> shape;
  try {
    shape.assign(dims, dims + ndim);
  } catch (...) {
    // create_array is not reached on this path, so the attempt is counted here.
    creation_fails();
    return nullptr;
  }
  while (shape.size() < 2) shape.push_back(1);
  while (shape.size() > 2 && shape.back() == 1) shape.pop_back();
  // The columns as the size calls report them: every dimension after the
  // first, multiplied out (refused when that leaves 32 bits).
  std::int64_t cols = 1;
  bool fits = shape[0] >= 0;
  for (std::size_t k = 1; k < shape.size(); ++k) {
    if (shape[k] < 0 || shape[k] > INT32_MAX) fits = false;
    // Tested by division before the product is formed: for 70000 times 70000, INT32_MAX / 70000 is
    // 30678, less than the 70000 reached so far, so the shape is refused. A zero dimension skips
    // the division.
    if (fits && shape[k] != 0 && cols > INT32_MAX / shape[k]) fits = false;
    if (fits) cols *= shape[k];
  }
  if (!fits) cols = -1;  // refused below, after the creation is counted
  Array* array = create_array(class_id, is_complex, is_sparse, shape[0], cols);
  if (array == nullptr) return nullptr;
  try {
    // Replaces the two-dimensional shape set by create_array; the checks above and in create_array
    // ensure that each value fits mx_int.
    array->dims.assign(shape.begin(), shape.end());
    array->wide_dims.assign(shape.begin(), shape.end());
  } catch (...) {
    // The array is registered and its bytes counted by now, so it has to leave through the
    // registry.
    destroy_array(handle_of(array));
    return nullptr;
  }
  return array;
}

void destroy_array(mx_pointer handle) {
  Array* array = find_array(handle, "destroy");
  if (array == nullptr) return;
  store().live.erase(handle);
  // Reads the array, so it must come before the delete. The peak stays as it was.
  store().live_bytes -= bytes_held(*array);
  std::free(array->real_block);
  std::free(array->imag_block);
  delete array;
}

bool guards_intact(const Array& array) {
  const std::size_t bytes = array.data_bytes();
  return block_intact(array.real_block, bytes) &&
         (array.imag_block == nullptr || block_intact(array.imag_block, bytes));
}

}  // namespace sorvenat::host

using sorvenat::host::Array;
using sorvenat::host::find_array;
using sorvenat::host::store;

extern "C" {

SORVENAT_MX_API mx_pointer mxh_create(mx_int class_id, mx_int is_complex, mx_int is_sparse,
                                      mx_int rows, mx_int cols) {
  return sorvenat::host::handle_of(
      sorvenat::host::create_array(class_id, is_complex != 0, is_sparse != 0, rows, cols));
}

SORVENAT_MX_API mx_pointer mxh_create_nd(mx_int class_id, mx_int is_complex, mx_int is_sparse,
                                         mx_int ndim, const mx_int* dims) {
  // Widened to the type create_nd_array takes. A negative ndim leaves this empty and is refused
  // there.
  std::vector<std::int64_t> wide;
  try {
    if (ndim > 0) wide.assign(dims, dims + ndim);
  } catch (...) {
    return 0;
  }
  return sorvenat::host::handle_of(sorvenat::host::create_nd_array(
      class_id, is_complex != 0, is_sparse != 0, ndim, wide.data()));
}

SORVENAT_MX_API void mxh_destroy(mx_pointer array) {
  sorvenat::host::destroy_array(array);
}

// Asks the registry directly, so that testing a dead handle records no fault.
SORVENAT_MX_API mx_int mxh_is_live(mx_pointer array) {
  return store().live.count(array) ? 1 : 0;
}

SORVENAT_MX_API mx_int mxh_class(mx_pointer array) {
  const Array* a = find_array(array, "mxh_class");
  // Not 0, which is the class number of double.
  return a != nullptr ? a->class_id : -1;
}
SORVENAT_MX_API mx_int mxh_is_complex(mx_pointer array) {
  const Array* a = find_array(array, "mxh_is_complex");
  return a != nullptr && a->is_complex ? 1 : 0;
}
SORVENAT_MX_API mx_int mxh_is_sparse(mx_pointer array) {
  const Array* a = find_array(array, "mxh_is_sparse");
  return a != nullptr && a->is_sparse ? 1 : 0;
}
SORVENAT_MX_API mx_int mxh_rows(mx_pointer array) {
  const Array* a = find_array(array, "mxh_rows");
  return a != nullptr ? a->rows : 0;
}
SORVENAT_MX_API mx_int mxh_cols(mx_pointer array) {
  const Array* a = find_array(array, "mxh_cols");
  return a != nullptr ? a->cols : 0;
}
SORVENAT_MX_API mx_int mxh_ndims(mx_pointer array) {
  const Array* a = find_array(array, "mxh_ndims");
  return a != nullptr ? static_cast<mx_int>(a->dims.size()) : 0;
}
// The pointer belongs to the array and ends with it.
SORVENAT_MX_API const mx_int* mxh_dims(mx_pointer array) {
  const Array* a = find_array(array, "mxh_dims");
  return a != nullptr ? a->dims.data() : nullptr;
}
SORVENAT_MX_API mx_int mxh_element_size(mx_pointer array) {
  const Array* a = find_array(array, "mxh_element_size");
  return a != nullptr ? static_cast<mx_int>(a->element_size) : 0;
}
SORVENAT_MX_API void* mxh_real_data(mx_pointer array) {
  const Array* a = find_array(array, "mxh_real_data");
  return a != nullptr ? a->real_data() : nullptr;
}
SORVENAT_MX_API void* mxh_imag_data(mx_pointer array) {
  const Array* a = find_array(array, "mxh_imag_data");
  return a != nullptr ? a->imag_data() : nullptr;
}

// An unknown handle also gives 0; the fault log tells it from a damaged guard.
SORVENAT_MX_API mx_int mxh_guards_intact(mx_pointer array) {
  const Array* a = find_array(array, "mxh_guards_intact");
  return a != nullptr && sorvenat::host::guards_intact(*a) ? 1 : 0;
}

SORVENAT_MX_API std::int64_t mxh_creation_count() {
  return store().creations;
}

// The result may exceed capacity, in which case only the first capacity handles are written;
// capacity 0 just counts. The order is that of the hash map, not of creation.
SORVENAT_MX_API mx_int mxh_live_since(std::int64_t mark, mx_pointer* out, mx_int capacity) {
  mx_int count = 0;
  for (const auto& [handle, array] : store().live) {
    if (array->serial <= mark) continue;
    if (count < capacity) out[count] = handle;
    ++count;
  }
  return count;
}

SORVENAT_MX_API mx_int mxh_live_count() {
  return static_cast<mx_int>(store().live.size());
}

SORVENAT_MX_API std::int64_t mxh_live_bytes() {
  return store().live_bytes;
}
SORVENAT_MX_API std::int64_t mxh_peak_live_bytes() {
  return store().peak_bytes;
}
SORVENAT_MX_API void mxh_reset_peak_live_bytes() {
  store().peak_bytes = store().live_bytes;
}

// Replaces any earlier setting; k = 1 hits the very next attempt, even one that would be refused
// anyway.
SORVENAT_MX_API void mxh_fail_creation(mx_int k) {
  store().fail_countdown = k > 0 ? k : 0;
}

// The text is the store's own: the pointer holds only until another fault is logged or the log is
// cleared.
SORVENAT_MX_API const char* mxh_fault_log() {
  return store().faults.c_str();
}
SORVENAT_MX_API void mxh_clear_fault_log() {
  store().faults.clear();
}

}  // extern "C"
