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
