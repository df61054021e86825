#include "module_calls.h"

#include <gtest/gtest.h>

#include <cstring>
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

std::vector<std::uint64_t> bits(const std::vector<double>& x) {
  std::vector<std::uint64_t> b(x.size());
  if (!x.empty()) std::memcpy(b.data(), x.data(), x.size() * sizeof(double));
  return b;
}

}  // namespace sorvenat::testing
