/*
 * Runs a loaded module's entry point on arrays built from plain C++ values and reports what the
 * call did to its inputs, its output slots and the array library. Module::open finds the entry
 * point. Module::call turns each ArrayValue into a host array, snapshots it, and enters the module
 * through entry_returned. Afterwards it compares snapshots, checks guards and slots, and copies
 * results back into values before it frees the arrays. The array library's counters, fault log and
 * recorded error are process-wide state, so call resets them first and reads them in a fixed
 * order.
 */
#include "host/loader.h"

#include <xmmintrin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include "gateway/mex_api.h"
#include "host/dynamic_library.h"
#include "host/host_arrays.h"
#include "host/host_errors.h"

namespace sorvenat::host {
namespace {

// Output slots past the requested ones hold this value; a module that
// assigns them changes it.
constexpr mx_pointer kSlotSentinel = static_cast<mx_pointer>(0x5A5A5A5A);
// Module::call allocates this many extra slots after the usable ones and compares each with
// kSlotSentinel once the entry point has been left.
constexpr int kSentinelSlots = 4;

mx_int class_id_of(ArrayClass array_class) {
  switch (array_class) {
    case ArrayClass::kDouble:
      return kMxhDouble;
    case ArrayClass::kSingle:
      return kMxhSingle;
    case ArrayClass::kChar:
      return kMxhChar;
    case ArrayClass::kLogical:
      return kMxhLogical;
  }
  // Reached only by a value outside the enumeration; the switch has no default, so a compiler can
  // warn when a new class lacks a case.
  return -1;
}

ArrayClass array_class_of(mx_int class_id) {
  switch (class_id) {
    case kMxhSingle:
      return ArrayClass::kSingle;
    case kMxhChar:
      return ArrayClass::kChar;
    case kMxhLogical:
      return ArrayClass::kLogical;
    // The type has no "unknown" value, so any other id reads as double.
    default:
      return ArrayClass::kDouble;
  }
}

// A double as the host's single: out-of-range values become infinities, as a
// conversion to single does in MATLAB, instead of an undefined cast.
float to_single(double x) {
  // NaN fails both comparisons and reaches the cast, which keeps it NaN.
  if (x > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (x < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(x);
}

// A double as a character code: rounded and saturated to 0..65535, NaN as 0.
std::uint16_t to_char(double x) {
  // Written as a negated comparison so that NaN, for which x > 0.0 is false, takes this exit along
  // with zero and negatives.
  if (!(x > 0.0)) return 0;
  if (x >= 65535.0) return 65535;
  // Here x lies strictly between 0 and 65535, so the rounded value fits 16 bits: 65534.7 gives
  // 65535. Ties follow the current rounding mode, so 2.5 gives 2 under the default one.
  return static_cast<std::uint16_t>(std::nearbyint(x));
}

// Writes values.size() elements, so data must have room for that many of the class; make_array
// checks the count before it gets here. A class id without a case writes nothing.
void store_elements(mx_int class_id, const std::vector<double>& values, void* data) {
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double x = values[k];
    switch (class_id) {
      case kMxhDouble:
        std::memcpy(static_cast<char*>(data) + 8 * k, &x, 8);
        break;
      case kMxhSingle:
        static_cast<float*>(data)[k] = to_single(x);
        break;
      case kMxhChar:
        static_cast<std::uint16_t*>(data)[k] = to_char(x);
        break;
      case kMxhLogical:
        // NaN compares unequal to 0.0 and so is stored as 1.
        static_cast<std::uint8_t*>(data)[k] = x != 0.0 ? 1 : 0;
        break;
    }
  }
}

// The inverse of store_elements, exact for every stored value because each class's range fits a
// double. A class id without a case leaves the zeros the vector starts with.
std::vector<double> load_elements(mx_int class_id, const void* data, std::size_t count) {
  std::vector<double> values(count);
  for (std::size_t k = 0; k < count; ++k) {
    switch (class_id) {
      case kMxhDouble:
        std::memcpy(&values[k], static_cast<const char*>(data) + 8 * k, 8);
        break;
      case kMxhSingle:
        values[k] = static_cast<const float*>(data)[k];
        break;
      case kMxhChar:
        values[k] = static_cast<const std::uint16_t*>(data)[k];
        break;
      case kMxhLogical:
        values[k] = static_cast<const std::uint8_t*>(data)[k];
        break;
    }
  }
  return values;
}

// Also used for arrays with more than two dimensions, so it relies on mxh_cols giving the product
// of all dimensions past the first: 2-by-3-by-4 must count as 2 times 12.
std::size_t element_count(mx_pointer array) {
  return static_cast<std::size_t>(mxh_rows(array)) * static_cast<std::size_t>(mxh_cols(array));
}

// Returns 0 when the value's vectors do not match its shape (a 2-by-3 with 5 elements) or the
// library makes no array. Otherwise the caller owns the array and must pass it to mxh_destroy.
mx_pointer make_array(const ArrayValue& value) {
  const std::size_t count = value.element_count();
  if (value.real.size() != count || (value.is_complex && value.imag.size() != count)) return 0;
  const mx_int class_id = class_id_of(value.array_class);
  mx_pointer array = 0;
  if (value.higher.empty()) {
    array = mxh_create(class_id, value.is_complex ? 1 : 0, value.is_sparse ? 1 : 0, value.rows,
                       value.cols);
  } else {
    // The full dimension list has rows and cols in front: a 2-by-3 with higher {4} becomes {2, 3,
    // 4}.
    std::vector<mx_int> dims{value.rows, value.cols};
    dims.insert(dims.end(), value.higher.begin(), value.higher.end());
    array = mxh_create_nd(class_id, value.is_complex ? 1 : 0, value.is_sparse ? 1 : 0,
                          static_cast<mx_int>(dims.size()), dims.data());
  }
  if (array == 0) return 0;
  store_elements(class_id, value.real, mxh_real_data(array));
  if (value.is_complex) store_elements(class_id, value.imag, mxh_imag_data(array));
  return array;
}

// Copies everything out, so the value outlives the array. The array must be live; call checks that
// for output slots beforehand.
ArrayValue read_array(mx_pointer array) {
  ArrayValue value;
  const mx_int class_id = mxh_class(array);
  value.array_class = array_class_of(class_id);
  value.is_complex = mxh_is_complex(array) != 0;
  value.is_sparse = mxh_is_sparse(array) != 0;
  value.rows = mxh_rows(array);
  value.cols = mxh_cols(array);
  // For more than two dimensions cols is taken from the dimension list, so that it means the
  // second dimension alone, as ArrayValue defines it, and the rest goes to higher.
  if (const mx_int ndims = mxh_ndims(array); ndims > 2) {
    const mx_int* dims = mxh_dims(array);
    value.cols = dims[1];
    value.higher.assign(dims + 2, dims + ndims);
  }
  value.real = load_elements(class_id, mxh_real_data(array), element_count(array));
  if (value.is_complex)
    value.imag = load_elements(class_id, mxh_imag_data(array), element_count(array));
  return value;
}

// Everything about an array that a call must leave as it found it.
struct Snapshot {
  mx_int class_id, is_complex, is_sparse, rows, cols;
  std::vector<mx_int> dims;
  std::vector<unsigned char> real, imag;

  // Copies the data as raw bytes rather than as doubles, so even a change from 0.0 to -0.0 shows,
  // while an untouched NaN still equals itself.
  static Snapshot of(mx_pointer array) {
    Snapshot s{mxh_class(array),
               mxh_is_complex(array),
               mxh_is_sparse(array),
               mxh_rows(array),
               mxh_cols(array),
               {},
               {},
               {}};
    const mx_int* dims = mxh_dims(array);
    if (dims != nullptr) s.dims.assign(dims, dims + mxh_ndims(array));
    const std::size_t bytes =
        element_count(array) * static_cast<std::size_t>(mxh_element_size(array));
    const auto* real = static_cast<const unsigned char*>(mxh_real_data(array));
    s.real.assign(real, real + bytes);
    // An array without an imaginary part leaves imag empty.
    if (const auto* imag = static_cast<const unsigned char*>(mxh_imag_data(array))) {
      s.imag.assign(imag, imag + bytes);
    }
    return s;
  }
  bool operator==(const Snapshot&) const = default;
};

// Asks twice: with no buffer for the count, then with one of that size. Nothing may create or
// destroy an array between the two calls.
std::vector<mx_pointer> arrays_created_since(std::int64_t mark) {
  std::vector<mx_pointer> arrays(static_cast<std::size_t>(mxh_live_since(mark, nullptr, 0)));
  mxh_live_since(mark, arrays.data(), static_cast<mx_int>(arrays.size()));
  return arrays;
}

// Calls the entry point with the error call's jump point in this frame, and
// tells whether the entry point returned (false: the module raised an error
// and the error call came back here by longjmp). Only the frames of the
// module and of the error call are skipped by the jump; this frame is where
// it lands, so it holds nothing but plain data and reads nothing after the
// jump that was changed after setjmp. Out of line, so that the jump point
// belongs to this frame alone and the caller's objects are never in reach.
[[gnu::noinline]] bool entry_returned(mex_function_t entry, const mx_int* nlhs, mx_pointer* plhs,
                                      const mx_int* nrhs, const mx_pointer* prhs) {
  std::jmp_buf jump_point;
  // Gives 0 when the jump point is first filled in, and 1 when the error call jumps back here. It
  // must run before the address is handed out on the next line.
  if (setjmp(jump_point) != 0) return false;  // the error call has cleared the jump point
  mexh_set_jump_point(&jump_point);
  entry(nlhs, plhs, nrhs, prhs);
  // The buffer dies with this frame, so an error call made after the return must not find its
  // address.
  mexh_set_jump_point(nullptr);
  return true;
}

// Moves the log into faults and empties it, so each entry is reported once. The text is copied
// into a string before the log is cleared.
void collect_library_faults(std::vector<std::string>& faults) {
  const std::string log = mxh_fault_log();
  if (!log.empty()) faults.push_back("array library: " + log);
  mxh_clear_fault_log();
}

}  // namespace

// The number of values is not checked against the shape here; a mismatch surfaces when make_array
// returns 0.
ArrayValue ArrayValue::matrix(std::int32_t rows, std::int32_t cols, std::vector<double> values) {
  ArrayValue value;
  value.rows = rows;
  value.cols = cols;
  value.real = std::move(values);
  return value;
}
ArrayValue ArrayValue::pages(std::int32_t rows, std::int32_t cols, std::int32_t pages,
                             std::vector<double> values) {
  ArrayValue value = matrix(rows, cols, std::move(values));
  // Leaving higher empty for one page makes make_array take the two-dimensional creation.
  if (pages != 1) value.higher = {pages};
  return value;
}

// Negative dimensions count as 0. With rows 2, cols 3 and higher {4} the count is 24; any zero
// dimension makes it 0.
std::size_t ArrayValue::element_count() const {
  std::size_t count =
      static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(cols, 0));
  for (const std::int32_t dim : higher) count *= static_cast<std::size_t>(std::max(dim, 0));
  return count;
}

ArrayValue ArrayValue::column(std::vector<double> values) {
  // The size is read in its own statement because values is moved from in the next one. An empty
  // vector gives a 0-by-1 array.
  const auto rows = static_cast<std::int32_t>(values.size());
  return matrix(rows, 1, std::move(values));
}
ArrayValue ArrayValue::row(std::vector<double> values) {
  const auto cols = static_cast<std::int32_t>(values.size());
  return matrix(1, cols, std::move(values));
}
ArrayValue ArrayValue::scalar(double value) {
  return matrix(1, 1, {value});
}

std::string CallResult::error_text() const {
  return identifier + ": " + message;
}

// On success the Module owns the library handle and closes it in its destructor; when the symbol
// is missing the library is closed here.
std::unique_ptr<Module> Module::open(const std::string& path, std::string& why) {
  void* library = open_library(path, why);
  if (library == nullptr) return nullptr;
  void* entry = find_symbol(library, "MEXFUNCTION");
  if (entry == nullptr) {
    why = path + " exports no MEXFUNCTION";
    close_library(library);
    return nullptr;
  }
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<Module>(new Module(library, entry));
}

Module::~Module() {
  close_library(library_);
}

CallResult Module::call(int nlhs, const std::vector<ArrayValue>& inputs,
                        const CallOptions& options) {
  CallResult result;
  // A MEX function may assign its first output even when none was requested, so nlhs = 0 still
  // gets one usable slot.
  const int slots = std::max(nlhs, 1);
  result.outputs.resize(static_cast<std::size_t>(slots));
  // Entries left in the log from before this call are moved out now, into this result's faults, so
  // that they do not mix with what the end of the call collects.
  collect_library_faults(result.faults);
  mexh_clear_error();

  std::vector<mx_pointer> prhs;
  std::vector<Snapshot> before;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const mx_pointer array = make_array(inputs[k]);
    if (array == 0) {
      result.faults.push_back("input " + std::to_string(k + 1) + " could not be made");
      // The trailing 0 is not in prhs yet, so every entry is an array made by this loop.
      for (const mx_pointer made : prhs) mxh_destroy(made);
      return result;
    }
    prhs.push_back(array);
    before.push_back(Snapshot::of(array));
  }
  prhs.push_back(0);  // never a valid input; keeps the pointer valid with no inputs

  // With nlhs = 2 the vector has six slots: 0 and 1 hold 0, meaning unassigned, and 2 to 5 hold
  // the sentinel.
  std::vector<mx_pointer> plhs(static_cast<std::size_t>(slots + kSentinelSlots), kSlotSentinel);
  std::fill(plhs.begin(), plhs.begin() + slots, 0);

  const mx_int lhs_count = nlhs;
  const mx_int rhs_count = static_cast<mx_int>(inputs.size());
  // Taken after the inputs exist, so that only arrays made during the call count as created. The
  // creation failure is armed after them for the same reason: its count starts at the module's
  // first creation.
  const std::int64_t mark = mxh_creation_count();
  mxh_fail_creation(options.fail_creation);
  mxh_reset_peak_live_bytes();
  const auto start = std::chrono::steady_clock::now();
  // Saved before the caller's control word is loaded, because line order here keeps all the host's
  // own floating-point work under the host's setting.
  const unsigned host_control = _mm_getcsr();
  if (options.entry_control) _mm_setcsr(*options.entry_control);
  const bool returned = entry_returned(reinterpret_cast<mex_function_t>(entry_), &lhs_count,
                                       plhs.data(), &rhs_count, prhs.data());
  if (options.entry_control) {
    // Read before the timing arithmetic below, which could set status flags of its own.
    result.entry_control_after = _mm_getcsr();
    _mm_setcsr(host_control);
  }
  result.entry_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_array_bytes = mxh_peak_live_bytes();
  // Disarms a failure the module never reached, which would otherwise hit a later creation by the
  // host.
  mxh_fail_creation(0);
  const std::vector<mx_pointer> created = arrays_created_since(mark);
  // As the host does at the end of a call: whatever the call made goes,
  // returned or not, and the inputs with it, also when copying them out
  // runs out of memory (the bad_alloc then leaves with nothing leaked).
  struct FreedAtEnd {
    // Both members are references to vectors declared earlier in call, which therefore outlive
    // this object.
    const std::vector<mx_pointer>& created;
    std::vector<mx_pointer>& inputs;
    bool freed = false;
    void free_all() {
      if (freed) return;
      // Lets the explicit call near the end and the destructor both run without destroying an
      // array twice.
      freed = true;
      // Frees by the creation list and not by plhs, so an array placed in two output slots is
      // destroyed once and one placed in none is still freed.
      for (const mx_pointer array : created) mxh_destroy(array);
      // Drops the trailing 0 that was added after the last input.
      inputs.pop_back();
      for (const mx_pointer array : inputs) mxh_destroy(array);
    }
    ~FreedAtEnd() { free_all(); }
  } freed_at_end{created, prhs};
  result.arrays_created = static_cast<int>(mxh_creation_count() - mark);
  for (const mx_pointer array : created)
    result.created_shapes.emplace_back(mxh_rows(array), mxh_cols(array));
  // Sorting makes the list independent of the order in which the module created its arrays.
  std::sort(result.created_shapes.begin(), result.created_shapes.end());

  for (std::size_t k = 0; k < inputs.size(); ++k) {
    const std::string name = "input " + std::to_string(k + 1);
    if (mxh_guards_intact(prhs[k]) == 0) result.faults.push_back(name + ": guard zone overwritten");
    // Takes a second snapshot and compares it with the one from before the call, covering shape
    // and flags as well as data.
    if (!(Snapshot::of(prhs[k]) == before[k])) result.faults.push_back(name + " was changed");
  }
  for (const mx_pointer array : created) {
    if (mxh_guards_intact(array) == 0) {
      result.faults.push_back("array of " + std::to_string(mxh_rows(array)) + "-by-" +
                              std::to_string(mxh_cols(array)) +
                              " made during the call: guard zone overwritten");
    }
  }
  // Slot numbers in the message count from 1: with nlhs = 0 one slot is usable, so the first
  // watched one is reported as slot 2.
  for (int k = slots; k < slots + kSentinelSlots; ++k) {
    if (plhs[static_cast<std::size_t>(k)] != kSlotSentinel)
      result.faults.push_back("output slot " + std::to_string(k + 1) + " assigned beyond nlhs");
  }

  // An aborted call hands back no output, whatever its slots hold; the
  // arrays it made are freed below with all the others.
  if (!returned) {
    result.raised = true;
    // The identifier and message are copied into strings here because mexh_clear_error below
    // blanks the buffers they point to.
    result.identifier = mexh_error_identifier();
    result.message = mexh_error_message();
    const std::string length_fault = mexh_error_length_fault();
    if (!length_fault.empty()) result.faults.push_back(length_fault);
    mexh_clear_error();
  } else {
    for (int k = 0; k < slots; ++k) {
      const mx_pointer array = plhs[static_cast<std::size_t>(k)];
      // The module left this slot unassigned, so its optional stays empty.
      if (array == 0) continue;
      // The handle comes from the module and may be stale or arbitrary, so it is checked before
      // read_array uses it.
      if (mxh_is_live(array) == 0) {
        result.faults.push_back("output slot " + std::to_string(k + 1) + " holds no array");
        continue;
      }
      result.outputs[static_cast<std::size_t>(k)] = read_array(array);
    }
  }

  for (std::size_t k = 0; k < inputs.size(); ++k)
    result.inputs_after.push_back(read_array(prhs[k]));

  // Freed explicitly, not left to the destructor, so that faults the library logs while destroying
  // arrays are still collected on the next line. The inputs have been read back by now.
  freed_at_end.free_all();
  collect_library_faults(result.faults);
  return result;
}

std::string default_module_path() {
  return executable_directory() + "/" + module_file_name("sorvenat");
}

Module& module_kept_open(const std::string& path) {
  static std::map<std::string, std::unique_ptr<Module>> opened;
  // A reference into the map, so the assignment below stores the module there. The key is the path
  // as written; two spellings of one file are two entries.
  std::unique_ptr<Module>& module = opened[path];
  if (!module) {
    std::string why;
    module = Module::open(path, why);
    if (!module) {
      std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), why.c_str());
      std::abort();
    }
  }
  // Stays valid because map entries do not move when others are added and none is erased here.
  return *module;
}

}  // namespace sorvenat::host
