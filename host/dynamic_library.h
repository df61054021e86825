// Opening a shared library by path and finding a symbol in it: the only
// place where the loader differs between Linux and Windows.
#pragma once

#include <string>

namespace sorvenat::host {

// Null on failure; why holds the system's reason.
void* open_library(const std::string& path, std::string& why);
void* find_symbol(void* library, const char* name);
void close_library(void* library);
// Whether the library at `path` is mapped in this process now (by anyone).
bool library_is_loaded(const std::string& path);

// The directory holding the running executable (no trailing separator).
std::string executable_directory();
// File name of a module built for this platform: "sorvenat.mexa64" and the like.
std::string module_file_name(const std::string& stem);

}  // namespace sorvenat::host
