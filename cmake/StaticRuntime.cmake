# sorvenat_static_runtime: the compiler's own runtime (libstdc++, libgcc and,
# on Windows, winpthread) linked into the binary instead of loaded beside it.
# The one place where that is decided:
# - Windows: every binary of the build (sorvenat_project_flags links this
#   target there), so that modules, host DLLs and test programs need nothing
#   but Windows' own DLLs and the host's libmx.dll and libmex.dll. -static
#   makes the linker take libwinpthread.a rather than its import library.
# - Linux: the module files only (cmake/MexModule.cmake). MATLAB loads its own
#   C++ runtime, often older than the one the module was built against; the
#   module carries its own and keeps its symbols hidden.
# SORVENAT_OWN_CXX_RUNTIME tells the code (gateway/runtime_pool.cpp) that the
# runtime's state is the binary's own.
add_library(sorvenat_static_runtime INTERFACE)
if(MINGW)
  target_link_options(sorvenat_static_runtime INTERFACE -static -static-libgcc -static-libstdc++)
  target_compile_definitions(sorvenat_static_runtime INTERFACE SORVENAT_OWN_CXX_RUNTIME)
elseif(NOT WIN32 AND NOT APPLE)
  target_link_options(sorvenat_static_runtime INTERFACE -static-libstdc++ -static-libgcc)
  target_compile_definitions(sorvenat_static_runtime INTERFACE SORVENAT_OWN_CXX_RUNTIME)
endif()
