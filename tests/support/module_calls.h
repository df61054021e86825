// Calls of a module file through the stand-in host, for every test that
// makes them: one opener (host::module_kept_open: each file opened once in
// a process and kept open), one judgement of the host's watch, and the
// inputs of the three-argument form.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/loader.h"

namespace sorvenat::testing {

// A call of the module file at `path`. Any fault the host saw (a guard zone
// touched, an input changed, an output slot beyond those asked for written,
// misuse of the array library) fails the running test.
host::CallResult call_module_file(const char* path, int nlhs,
                                  const std::vector<host::ArrayValue>& inputs,
                                  const host::CallOptions& options = {});

// d and z as columns, rho a scalar: the inputs of sorvenat and sorvenat_eig.
std::vector<host::ArrayValue> column_inputs(std::vector<double> d, std::vector<double> z,
                                            double rho);

// A call refused before anything was made: raised with `identifier`, its
// message containing `message_part` (when not null), no array created, no
// output handed back, and the double inputs read back as they were passed.
void expect_refused_before_making_anything(const host::CallResult& r,
                                           const std::vector<host::ArrayValue>& inputs,
                                           const char* identifier, const char* message_part);

// A row of the error tables: a call with bad inputs, the identifier it must
// raise and a piece of the message that names the fault (null: any text).
struct BadCall {
  const char* name;
  int nlhs;
  std::vector<host::ArrayValue> inputs;
  const char* identifier;
  const char* message_part = nullptr;
};

// Each call of the module file at `path` refused before anything was made
// (expect_refused_before_making_anything), and no host array left behind.
void expect_every_call_refused(const char* path, const std::vector<BadCall>& calls);

// For each (k, what): with the k-th array creation of the call failing, the
// call raises sorvenat:arrayCreationFailed naming `what` and hands back
// nothing.
void expect_creation_failures_reported(const char* path, int nlhs,
                                       const std::vector<host::ArrayValue>& inputs,
                                       const std::vector<std::pair<int, const char*>>& failures);

// The value as another class, as complex (zero imaginary part), as sparse.
host::ArrayValue of_class(host::ArrayValue value, host::ArrayClass array_class);
host::ArrayValue complex_of(host::ArrayValue value);
host::ArrayValue sparse_of(host::ArrayValue value);

// Bit patterns, for exact comparisons that also tell -0 from 0.
std::vector<std::uint64_t> bits(const std::vector<double>& x);

}  // namespace sorvenat::testing
