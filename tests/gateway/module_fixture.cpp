#include "module_fixture.h"

#include <cstring>
#include <memory>

namespace sorvenat::test {

host::Module& module() {
  static const std::unique_ptr<host::Module> opened = [] {
    std::string why;
    auto m = host::Module::open(SORVENAT_MODULE_PATH, why);
    if (!m) ADD_FAILURE() << "cannot open " << SORVENAT_MODULE_PATH << ": " << why;
    return m;
  }();
  if (!opened) std::abort();
  return *opened;
}

CallResult call_module(int nlhs, const std::vector<ArrayValue>& inputs,
                       const host::CallOptions& options) {
  CallResult result = module().call(nlhs, inputs, options);
  for (const auto& fault : result.faults) ADD_FAILURE() << "host fault: " << fault;
  return result;
}

std::uint64_t bits(double x) {
  std::uint64_t b = 0;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

}  // namespace sorvenat::test
