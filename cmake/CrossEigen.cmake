# Eigen is header-only, so in a cross build the build machine's package
# serves as it is (sorvenat-run's check and the tests use it). The sysroot
# holds no Eigen; point the package search at the build machine's
# configuration file.
if(CMAKE_CROSSCOMPILING)
  find_path(SORVENAT_EIGEN3_CONFIG_DIR Eigen3Config.cmake
    PATHS /usr/share/eigen3/cmake /usr/lib/cmake/eigen3
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(SORVENAT_EIGEN3_CONFIG_DIR)
    set(Eigen3_DIR ${SORVENAT_EIGEN3_CONFIG_DIR} CACHE PATH "" FORCE)
  endif()
endif()

# Eigen fits its matrix product's kernels to the vector registers it
# assumes: 16 on x86-64, 8 on 32-bit x86, and the kernels differ in how an
# entry's sum is grouped (a one-packet panel adds even and odd steps in two
# running sums). sorvenat_update's eigenvectors come from that product, and
# the 32-bit modules must give the bits of the 64-bit ones, so every 32-bit
# x86 target plans for 16 (the compiler keeps what does not fit on the stack:
# the same operations, somewhat slower). One setting for all of the project's
# targets (sorvenat_floating_point, checked on each), so that no two
# translation units see different Eigen kernels.
if(SORVENAT_X86_32)
  target_compile_definitions(sorvenat_floating_point INTERFACE
    EIGEN_ARCH_DEFAULT_NUMBER_OF_REGISTERS=16)
endif()
