/*
 * Wraps the system's loader behind one set of functions, with the Windows or the dlopen variant
 * chosen at compile time. A handle from open_library serves find_symbol until close_library gives
 * it back.
 */
#include "host/dynamic_library.h"

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace sorvenat::host {

#if defined(_WIN32)

void* open_library(const std::string& path, std::string& why) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) why = "LoadLibrary failed with code " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* find_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void close_library(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

bool library_is_loaded(const std::string& path) {
  // This lookup takes no reference, so there is nothing to release.
  return GetModuleHandleA(path.c_str()) != nullptr;
}

std::string executable_directory() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A failed call gives length 0, hence an empty string and the result ".".
  std::string full(path, length);
  const auto slash = full.find_last_of("\\/");
  return slash == std::string::npos ? "." : full.substr(0, slash);
}

std::string module_file_name(const std::string& stem) {
  return stem + (UINTPTR_MAX > 0xFFFFFFFFu ? ".mexw64" : ".mexw32");
}

#else

void* open_library(const std::string& path, std::string& why) {
  // RTLD_NOW makes an unresolved function fail here, with a reason, rather than at its first call;
  // RTLD_LOCAL keeps the module's symbols from serving libraries loaded later.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) why = dlerror();
  return library;
}

void* find_symbol(void* library, const char* name) {
  return dlsym(library, name);
}

void close_library(void* library) {
  dlclose(library);
}

bool library_is_loaded(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return false;
  // RTLD_NOLOAD loads nothing but does add a reference when it finds the library; without this
  // close the library would stay mapped.
  dlclose(library);
  return true;
}

std::string executable_directory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  // readlink writes no terminating zero, so the length delimits the text.
  std::string full(path, static_cast<std::size_t>(length));
  const auto slash = full.find_last_of('/');
  return slash == std::string::npos ? "." : full.substr(0, slash);
}

std::string module_file_name(const std::string& stem) {
  return stem + (UINTPTR_MAX > 0xFFFFFFFFu ? ".mexa64" : ".mexglx");
}

#endif

}  // namespace sorvenat::host
