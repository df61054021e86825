# The module functions: one entry each, the one list from which the MATLAB
# module files (gateway/CMakeLists.txt), Octave's .mex files, sorvenat_build.m
# and the Windows release archive (release/pack_release.cmake) are made. A
# module is its name (also that of its help text NAME.m), its own sources
# beside the shared ones, its compile definitions and its libraries. Plain
# set() calls, so that a script (cmake -P) can include the file too.
#
#   sorvenat_module(NAME SOURCES ... [DEFINITIONS ...] [LIBRARIES ...])
#
# appends NAME to sorvenat_functions and sets NAME_sources,
# NAME_definitions and NAME_libraries.
macro(sorvenat_module name)
  cmake_parse_arguments(module "" "" "SOURCES;DEFINITIONS;LIBRARIES" ${ARGN})
  list(APPEND sorvenat_functions ${name})
  set(${name}_sources ${module_SOURCES})
  set(${name}_definitions ${module_DEFINITIONS})
  set(${name}_libraries ${module_LIBRARIES})
endmacro()

set(sorvenat_functions)
# What sorvenat_eig and sorvenat_arrow share: the checks, the pages, the
# Hermitian problems' complex arrays.
set(sorvenat_eig_form_sources eig_run.cpp eig_input_checks.cpp eig_status_errors.cpp
  complex_arrays.cpp)
sorvenat_module(sorvenat SOURCES gateway.cpp input_checks.cpp result_checks.cpp)
sorvenat_module(sorvenat_eig SOURCES eig_gateway.cpp ${sorvenat_eig_form_sources}
  LIBRARIES sorvenat_arrow sorvenat_core)
sorvenat_module(sorvenat_arrow SOURCES arrow_gateway.cpp ${sorvenat_eig_form_sources}
  LIBRARIES sorvenat_arrow sorvenat_core)
sorvenat_module(sorvenat_update SOURCES update_gateway.cpp update_input_checks.cpp
  LIBRARIES sorvenat_update sorvenat_core)
# The SVD changes: one gateway compiled for each of the three functions
# (SORVENAT_SVD_CHANGE 0, 1, 2: the change and the function's name).
set(sorvenat_svd_changes update insert delete)
foreach(change IN LISTS sorvenat_svd_changes)
  list(FIND sorvenat_svd_changes ${change} change_number)
  sorvenat_module(sorvenat_svd_${change} SOURCES svd_gateway.cpp
    DEFINITIONS SORVENAT_SVD_CHANGE=${change_number}
    LIBRARIES sorvenat_svd sorvenat_core)
endforeach()
