// Replays corpus files (or every file of the directories given) through the
// same checks as the fuzzer, for every module, without libFuzzer: a regression test for the
// committed corpus in every build, and small enough to run under valgrind.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/call_properties.h"
#include "fuzz/update_call_properties.h"

namespace {

int replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  using namespace sorvenat::fuzz;
  const FuzzCall call = decode_call(data, bytes.size());
  int failures = 0;
  if (const std::string fault = check_call(module_under_test(), call); !fault.empty()) {
    std::fprintf(stderr, "%s: sorvenat: %s\n", file.string().c_str(), fault.c_str());
    ++failures;
  }
  if (const std::string fault = check_eig_call(eig_module_under_test(), call); !fault.empty()) {
    std::fprintf(stderr, "%s: sorvenat_eig: %s\n", file.string().c_str(), fault.c_str());
    ++failures;
  }
  if (const std::string fault = check_update_call(update_module_under_test(), call);
      !fault.empty()) {
    std::fprintf(stderr, "%s: sorvenat_update: %s\n", file.string().c_str(), fault.c_str());
    ++failures;
  }
  return failures != 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0;
  int files = 0;
  for (int a = 1; a < argc; ++a) {
    const std::filesystem::path path(argv[a]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (!entry.is_regular_file()) continue;
        failures += replay(entry.path());
        ++files;
      }
    } else {
      failures += replay(path);
      ++files;
    }
  }
  std::printf("%d inputs replayed, %d failed\n", files, failures);
  return failures == 0 && files > 0 ? 0 : 1;
}
