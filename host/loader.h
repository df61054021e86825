// Loads a MEX module file and calls it the way MATLAB does, errors leaving by
// longjmp as a real host's may, and watches each call: guard zones, inputs
// unchanged, unrequested outputs untouched, library misuse. An empty
// CallResult::faults is the only sign of a clean call. See
// docs/development.md, "The stand-in host".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvenat::host {

enum class ArrayClass { kDouble, kSingle, kChar, kLogical };

// An array by value. Elements are held as doubles whatever the class and are
// converted to the class's storage when the host array is made (and back
// when an output is read). Sparse arrays keep dense storage in the stand-in;
// only their flag differs.
struct ArrayValue {
  ArrayClass array_class = ArrayClass::kDouble;
  bool is_complex = false;
  bool is_sparse = false;
  std::int32_t rows = 0;
  std::int32_t cols = 0;             // the second dimension
  std::vector<std::int32_t> higher;  // dimensions past the second; empty for a matrix
  std::vector<double> real;          // every element (rows*cols*higher...), column-major
  std::vector<double> imag;          // as many, when is_complex

  static ArrayValue matrix(std::int32_t rows, std::int32_t cols, std::vector<double> values);
  static ArrayValue column(std::vector<double> values);
  static ArrayValue row(std::vector<double> values);
  static ArrayValue scalar(double value);
  // rows-by-cols-by-pages (a matrix when pages is 1).
  static ArrayValue pages(std::int32_t rows, std::int32_t cols, std::int32_t pages,
                          std::vector<double> values);

  std::size_t element_count() const;
};

struct CallOptions {
  // When k >= 1, the k-th array creation made by the module during the call
  // fails (the library returns 0).
  int fail_creation = 0;
  // x86: the MXCSR (rounding, exception masks, FTZ/DAZ) the entry point is
  // called under, as a caller's floating-point environment; the host's own
  // work runs in the default one. CallResult::entry_control_after is the
  // MXCSR the entry point left, flags included.
  std::optional<unsigned> entry_control;
};

struct CallResult {
  unsigned entry_control_after = 0;  // with CallOptions::entry_control
  bool raised = false;               // the module raised an error (and was left by longjmp)
  std::string identifier;            // its identifier and message
  std::string message;
  // Slots 1..max(nlhs, 1); a slot the module did not assign is empty. All
  // empty when an error was raised.
  std::vector<std::optional<ArrayValue>> outputs;
  // The caller's inputs as the call left them (equal to what was passed
  // unless a fault says otherwise).
  std::vector<ArrayValue> inputs_after;
  int arrays_created = 0;  // creations the module attempted during the call
  // Rows and columns of each array the module made and that still lived when
  // it returned, sorted.
  std::vector<std::pair<std::int32_t, std::int32_t>> created_shapes;
  // The most bytes of array data that were live at once during the call:
  // the inputs, every array the module made, and any other array the
  // process held.
  std::int64_t peak_array_bytes = 0;
  // Wall time of the module's entry point alone (making the inputs and the
  // host's checks afterwards not counted).
  double entry_seconds = 0.0;
  std::vector<std::string> faults;  // see above; empty for a clean call

  // "identifier: message", as MATLAB reports an error.
  std::string error_text() const;
};

class Module {
 public:
  // Opens the module file and finds MEXFUNCTION; null with a reason on failure.
  static std::unique_ptr<Module> open(const std::string& path, std::string& why);
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // One call with nlhs requested outputs. The call is not re-entrant.
  CallResult call(int nlhs, const std::vector<ArrayValue>& inputs, const CallOptions& options = {});

 private:
  Module(void* library, void* entry) : library_(library), entry_(entry) {}
  void* library_;
  void* entry_;
};

// The module file built beside the running executable.
std::string default_module_path();

// The module at `path`, opened at the first request and kept open for the
// rest of the process (as a host keeps a loaded module). A module that
// cannot be opened ends the process with the reason on standard error.
Module& module_kept_open(const std::string& path);

}  // namespace sorvenat::host
