#include "gateway/module_reference.h"

namespace sorvenat::gateway {
namespace {

// An address inside this module, to find the module by.
const char kInThisModule = 0;

}  // namespace

ModuleReference hold_this_module() noexcept {
#if defined(_WIN32)
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&kInThisModule), &self)) {
    return nullptr;
  }
  return self;
#else
  // The file the host loaded, by the name it gave; RTLD_NOLOAD: only ever
  // that already loaded file, never another one at the same path.
  Dl_info info;
  if (dladdr(&kInThisModule, &info) == 0 || info.dli_fname == nullptr) return nullptr;
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
#endif
}

}  // namespace sorvenat::gateway
