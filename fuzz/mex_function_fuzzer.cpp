// libFuzzer entry: every input is decoded into a call of MEXFUNCTION of each
// module (sorvenat, sorvenat_eig, sorvenat_update) through the stand-in host and must keep the call
// properties; a violation aborts, which libFuzzer reports with the input that caused it.
#include <cstdio>
#include <cstdlib>

#include "fuzz/call_properties.h"
#include "fuzz/update_call_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sorvenat::fuzz;
  const FuzzCall call = decode_call(data, size);
  for (const bool eig : {false, true}) {
    const std::string fault =
        eig ? check_eig_call(eig_module_under_test(), call) : check_call(module_under_test(), call);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s: call property violated: %s\n", eig ? "sorvenat_eig" : "sorvenat",
                   fault.c_str());
      std::abort();
    }
  }
  if (const std::string fault = check_update_call(update_module_under_test(), call);
      !fault.empty()) {
    std::fprintf(stderr, "sorvenat_update: call property violated: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
