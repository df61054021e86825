/*
 * Runs module files through the host and turns what the host reports into test failures. The
 * checks over tables of calls go through call_module_file, so host faults fail the test whatever
 * else is being checked, and they then inspect the returned CallResult. The small builders at the
 * end take a value by copy and hand back a variant, which lets a test derive bad inputs from good
 * ones.
 */
#include "tests/support/module_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "host/host_arrays.h"

namespace sorvenat::testing {

host::CallResult call_module_file(const char* path, int nlhs,
                                  const std::vector<host::ArrayValue>& inputs,
                                  const host::CallOptions& options) {
  host::CallResult result = host::module_kept_open(path).call(nlhs, inputs, options);
  // ADD_FAILURE does not stop the test, so each fault is listed and the caller still gets the
  // result.
  for (const auto& fault : result.faults) ADD_FAILURE() << "host fault: " << fault;
  return result;
}

std::vector<host::ArrayValue> column_inputs(std::vector<double> d, std::vector<double> z,
                                            double rho) {
  return {host::ArrayValue::column(std::move(d)), host::ArrayValue::column(std::move(z)),
          host::ArrayValue::scalar(rho)};
}

void expect_refused_before_making_anything(const host::CallResult& r,
                                           const std::vector<host::ArrayValue>& inputs,
                                           const char* identifier, const char* message_part) {
  // A failed ASSERT leaves only this function. A caller that loops over calls goes on with its
  // next step.
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.identifier, identifier);
  if (message_part != nullptr) {
    EXPECT_NE(r.message.find(message_part), std::string::npos) << r.message;
  } else {
    EXPECT_FALSE(r.message.empty());
  }
  EXPECT_EQ(r.arrays_created, 0);
  for (const auto& output : r.outputs) EXPECT_FALSE(output.has_value());
  // The sizes must agree before the loop indexes both lists with the same k.
  ASSERT_EQ(r.inputs_after.size(), inputs.size());
  // The host compares every input byte for byte (a fault otherwise); the
  // values read back equal those passed for the double inputs.
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k].array_class != host::ArrayClass::kDouble) continue;
    // Comparing bit patterns also lets a NaN input match itself, which == on doubles would not.
    EXPECT_EQ(bits(r.inputs_after[k].real), bits(inputs[k].real)) << "input " << k + 1;
  }
}

void expect_every_call_refused(const char* path, const std::vector<BadCall>& calls) {
  for (const BadCall& bad : calls) {
    SCOPED_TRACE(bad.name);
    // The count is taken afresh for each row, so arrays left behind by one call are not charged to
    // the next.
    const int live_before = mxh_live_count();
    const host::CallResult r = call_module_file(path, bad.nlhs, bad.inputs);
    expect_refused_before_making_anything(r, bad.inputs, bad.identifier, bad.message_part);
    EXPECT_EQ(mxh_live_count(), live_before);
  }
}

void expect_creation_failures_reported(const char* path, int nlhs,
                                       const std::vector<host::ArrayValue>& inputs,
                                       const std::vector<std::pair<int, const char*>>& failures) {
  for (const auto& [k, what] : failures) {
    SCOPED_TRACE(what);
    host::CallOptions options;
    options.fail_creation = k;
    const host::CallResult r = call_module_file(path, nlhs, inputs, options);
    // If a call does not raise, this ends the whole function and the remaining pairs are not
    // tried.
    ASSERT_TRUE(r.raised);
    EXPECT_EQ(r.identifier, "sorvenat:arrayCreationFailed");
    EXPECT_NE(r.message.find(what), std::string::npos) << r.message;
    for (const auto& output : r.outputs) EXPECT_FALSE(output);
  }
}

host::ArrayValue of_class(host::ArrayValue value, host::ArrayClass array_class) {
  // Only the class tag changes. The stored values stay as they were, with no conversion.
  value.array_class = array_class;
  return value;
}

host::ArrayValue complex_of(host::ArrayValue value) {
  value.is_complex = true;
  value.imag.assign(value.real.size(), 0.0);  // complex even with zero imaginary part
  return value;
}

host::ArrayValue sparse_of(host::ArrayValue value) {
  value.is_sparse = true;
  return value;
}

std::vector<std::uint64_t> bits(const std::vector<double>& x) {
  std::vector<std::uint64_t> b(x.size());
  // memcpy reads the doubles as integers without breaking the aliasing rules. The guard is there
  // because data() of an empty vector may be null, which memcpy does not accept even for zero
  // bytes.
  if (!x.empty()) std::memcpy(b.data(), x.data(), x.size() * sizeof(double));
  return b;
}

}  // namespace sorvenat::testing
