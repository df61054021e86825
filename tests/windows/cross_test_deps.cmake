# Test dependencies of a cross build for Windows. The build machine's
# GoogleTest libraries are Linux objects, so GoogleTest is compiled here from
# the source that Debian's googletest package installs (Eigen: see
# cmake/CrossEigen.cmake).
set(SORVENAT_GOOGLETEST_SOURCE /usr/src/googletest
    CACHE PATH "GoogleTest source tree, compiled for the target in cross builds")
if(NOT EXISTS ${SORVENAT_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest source in ${SORVENAT_GOOGLETEST_SOURCE} "
                      "(scripts/install-deps.sh installs Debian's googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${SORVENAT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not the project's own code (no warnings of ours), but compiled to the same
# floating-point rules: its comparisons run inside our test programs.
foreach(target gtest gtest_main)
  target_link_libraries(${target} PRIVATE sorvenat_floating_point)
endforeach()

# Test programs are listed when ctest starts, not while building: listing
# them means running them under Wine. The first program after a pause starts
# Wine's server and services, which takes seconds (more on a loaded machine)
# and would overrun the listing's default timeout of 5 s; every listing here
# gets two minutes. (CMake keeps a redefined command's previous definition
# under the name with a leading underscore.)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
function(gtest_discover_tests target)
  _gtest_discover_tests(${target} ${ARGN} DISCOVERY_TIMEOUT 120)
endfunction()
