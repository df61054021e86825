#include "tests/support/module_calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace sorvenat::testing {

host::CallResult call_module_file(const char* path, int nlhs,
                                  const std::vector<host::ArrayValue>& inputs,
                                  const host::CallOptions& options) {
  host::CallResult result = host::module_kept_open(path).call(nlhs, inputs, options);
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
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(r.identifier, identifier);
  if (message_part != nullptr) {
    EXPECT_NE(r.message.find(message_part), std::string::npos) << r.message;
  } else {
    EXPECT_FALSE(r.message.empty());
  }
  EXPECT_EQ(r.arrays_created, 0);
  for (const auto& output : r.outputs) EXPECT_FALSE(output.has_value());
  ASSERT_EQ(r.inputs_after.size(), inputs.size());
  // The host compares every input byte for byte (a fault otherwise); the
  // values read back equal those passed for the double inputs.
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (inputs[k].array_class != host::ArrayClass::kDouble) continue;
    EXPECT_EQ(bits(r.inputs_after[k].real), bits(inputs[k].real)) << "input " << k + 1;
  }
}

std::vector<std::uint64_t> bits(const std::vector<double>& x) {
  std::vector<std::uint64_t> b(x.size());
  if (!x.empty()) std::memcpy(b.data(), x.data(), x.size() * sizeof(double));
  return b;
}

}  // namespace sorvenat::testing
