// libFuzzer entry: every input is decoded into a call of MEXFUNCTION through
// the stand-in host and must keep the call properties; a violation aborts,
// which libFuzzer reports with the input that caused it.
#include <cstdio>
#include <cstdlib>

#include "call_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvenat::fuzz;
  const FuzzCall call = decode_call(data, size);
  const std::string fault = check_call(module_under_test(), call);
  if (!fault.empty()) {
    std::fprintf(stderr, "call property violated: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
