// A reference to the module's own file, held by each call for its whole
// length, so that a host that unloads the module from another thread
// meanwhile does not unmap the code the call is running.
#pragma once

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sorvenat::gateway {

#if defined(_WIN32)
using ModuleReference = HMODULE;
#else
using ModuleReference = void*;
#endif

// One more reference to this module; null if the system gives none (the
// call then runs on the host's reference alone).
ModuleReference hold_this_module() noexcept;

// Drops it. The module may be unmapped before this returns: called last of
// all, as a tail call, nothing of the module runs after it (not noexcept:
// the guard that noexcept needs around a call of the system would keep the
// caller's frame alive and make it a plain call).
inline void release_module(ModuleReference module) {
#if defined(_WIN32)
  FreeLibrary(module);
#else
  dlclose(module);
#endif
}

}  // namespace sorvenat::gateway
