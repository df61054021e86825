# Shared part of the mingw-w64 cross toolchains. The including file sets
# SORVENAT_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR first.
#
# The posix-thread flavour of the compilers is used (std::thread and friends
# map onto winpthread). Everything the compiler brings (libgcc, libstdc++,
# winpthread) is linked into each of the project's binaries, so that they
# need nothing but Windows' own DLLs and, for a module, the host's libmx.dll
# and libmex.dll: cmake/StaticRuntime.cmake.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${SORVENAT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SORVENAT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SORVENAT_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${SORVENAT_MINGW_TRIPLE}-objdump CACHE FILEPATH "objdump of the target")

# Libraries and headers come from the target's sysroot only; programs run on
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SORVENAT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

