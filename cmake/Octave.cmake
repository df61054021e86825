# GNU Octave's development files (mkoctfile, mex.h): when they are installed
# and the build runs on this machine without sanitizers (a sanitized module
# cannot load into an unsanitized octave-cli), the gateways are also built as
# Octave's .mex files (gateway/CMakeLists.txt) and tested in octave-cli.
#
# sorvenat_octave_api: what a gateway compiled against the C interface of
# mex.h needs (its headers, SORVENAT_C_MEX_API, Octave's interpreter
# libraries by name: no RUNPATH, Octave has them loaded already).
set(SORVENAT_OCTAVE AUTO CACHE STRING "Build the Octave .mex files (AUTO, ON, OFF)")
set_property(CACHE SORVENAT_OCTAVE PROPERTY STRINGS AUTO ON OFF)

set(SORVENAT_HAVE_OCTAVE OFF)
if(NOT SORVENAT_OCTAVE STREQUAL "OFF" AND NOT CMAKE_CROSSCOMPILING
   AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  find_program(SORVENAT_MKOCTFILE mkoctfile)
  find_program(SORVENAT_OCTAVE_CLI octave-cli)
  if(SORVENAT_MKOCTFILE AND SORVENAT_OCTAVE_CLI)
    execute_process(COMMAND ${SORVENAT_MKOCTFILE} -p OCTINCLUDEDIR
      OUTPUT_VARIABLE octave_include_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE include_status)
    execute_process(COMMAND ${SORVENAT_MKOCTFILE} -p OCTLIBDIR
      OUTPUT_VARIABLE octave_lib_dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE lib_status)
    if(include_status EQUAL 0 AND lib_status EQUAL 0 AND EXISTS ${octave_include_dir}/mex.h)
      set(SORVENAT_HAVE_OCTAVE ON)
    endif()
  endif()
endif()
if(SORVENAT_OCTAVE STREQUAL "ON" AND NOT SORVENAT_HAVE_OCTAVE)
  message(FATAL_ERROR "SORVENAT_OCTAVE=ON, but no mkoctfile, octave-cli and mex.h were found "
    "(Debian: scripts/install-deps.sh octave), or the build is a cross or sanitizer build")
endif()

if(SORVENAT_HAVE_OCTAVE)
  message(STATUS "Octave .mex files: ${octave_include_dir}/mex.h")
  add_library(sorvenat_octave_api INTERFACE)
  target_include_directories(sorvenat_octave_api SYSTEM INTERFACE ${octave_include_dir})
  target_compile_definitions(sorvenat_octave_api INTERFACE SORVENAT_C_MEX_API)
  target_link_options(sorvenat_octave_api INTERFACE -L${octave_lib_dir} -Wl,-Bsymbolic)
  target_link_libraries(sorvenat_octave_api INTERFACE octinterp octave)
else()
  message(STATUS "Octave .mex files: not built (no mkoctfile / liboctave-dev, or a cross or "
    "sanitizer build)")
endif()
