# Installs the build into WORK_DIR/prefix, then builds and runs the C and
# C++ examples against it: with find_package(sorvenat) linking the shared
# and the static library, and with the compiler alone and pkg-config's
# flags.
cmake_minimum_required(VERSION 3.20)
foreach(var BUILD_DIR EXAMPLES_DIR WORK_DIR LIBDIR GENERATOR C_COMPILER CXX_COMPILER PKG_CONFIG)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is required")
  endif()
endforeach()
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config not found (scripts/install-deps.sh installs it)")
endif()

# Runs a command; any failure ends the test with its output.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# What every example prints when it worked.
function(check_example program)
  run("${program}" ${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${library_path}" ${program})
  if(NOT run_output MATCHES "\\(ok\\)")
    message(FATAL_ERROR "${program} printed no check:\n${run_output}")
  endif()
  if(NOT run_output MATCHES "sorvenat:(dNotAscending|notFinite)")
    message(FATAL_ERROR "${program} printed no error identifier:\n${run_output}")
  endif()
  message("${program}:\n${run_output}")
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/sorvenat/sorvenat.h include/sorvenat/sorvenat.hpp
    ${LIBDIR}/cmake/sorvenat/sorvenat-config.cmake
    ${LIBDIR}/cmake/sorvenat/sorvenat-config-version.cmake ${LIBDIR}/pkgconfig/sorvenat.pc)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# find_package: the imported targets carry the run path of the prefix, so no
# library path is set for these.
set(library_path "")
foreach(kind shared static)
  set(build ${WORK_DIR}/find_package_${kind})
  if(kind STREQUAL "static")
    set(link_static ON)
  else()
    set(link_static OFF)
  endif()
  run("configure (${kind})" ${CMAKE_COMMAND} -S ${EXAMPLES_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DSORVENAT_EXAMPLES_STATIC=${link_static})
  run("build (${kind})" ${CMAKE_COMMAND} --build ${build})
  check_example(${build}/eig_example_c)
  check_example(${build}/eig_example_cpp)
endforeach()

# pkg-config: the compiler alone, with the flags the .pc file gives, as the
# README's recipe: the shared library found through the run path of its
# libdir (no LD_LIBRARY_PATH), or the static library with --static.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
run("pkg-config" ${PKG_CONFIG} --cflags --libs sorvenat)
separate_arguments(flags UNIX_COMMAND "${run_output}")
run("pkg-config libdir" ${PKG_CONFIG} --variable=libdir sorvenat)
string(STRIP "${run_output}" pc_libdir)
set(library_path "")
set(build ${WORK_DIR}/pkg_config)
file(MAKE_DIRECTORY ${build})
run("compile C" ${C_COMPILER} ${EXAMPLES_DIR}/eig_example.c ${flags} -Wl,-rpath,${pc_libdir}
  -o ${build}/eig_example_c)
run("compile C++" ${CXX_COMPILER} -std=c++20 ${EXAMPLES_DIR}/eig_example.cpp ${flags}
  -Wl,-rpath,${pc_libdir} -o ${build}/eig_example_cpp)
check_example(${build}/eig_example_c)
check_example(${build}/eig_example_cpp)

# The static library: no run path needed. The full path of the archive, so
# that the linker cannot take the shared library beside it.
run("pkg-config --static" ${PKG_CONFIG} --static --libs-only-other --libs-only-l sorvenat)
string(REPLACE "-lsorvenat" "${pc_libdir}/libsorvenat.a" static_libs "${run_output}")
separate_arguments(static_flags UNIX_COMMAND "${static_libs}")
run("pkg-config cflags" ${PKG_CONFIG} --cflags sorvenat)
separate_arguments(cflags UNIX_COMMAND "${run_output}")
set(build ${WORK_DIR}/pkg_config_static)
file(MAKE_DIRECTORY ${build})
run("compile C (static)" ${C_COMPILER} ${EXAMPLES_DIR}/eig_example.c ${cflags} ${static_flags}
  -o ${build}/eig_example_c)
check_example(${build}/eig_example_c)
