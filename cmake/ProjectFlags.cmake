# sorvenat_project_flags: what every target of this project compiles and
# links with, and nothing outside it: the floating-point flags the bits
# depend on, the warnings and, on Windows, the static runtime.
#
# Each library, module, program, test, benchmark and fuzzer links it
# PRIVATE (through $<BUILD_INTERFACE:...> where the target is installed);
# sorvenat_check_project_flags(), called once every target exists, stops
# configuration when one does not: a target without -ffp-contract=off (or
# without SSE2 on 32-bit x86) would compute other bits, and its tests might
# not show it.
include(${CMAKE_CURRENT_LIST_DIR}/FloatingPoint.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Warnings.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/StaticRuntime.cmake)

add_library(sorvenat_project_flags INTERFACE)
target_link_libraries(sorvenat_project_flags INTERFACE sorvenat_floating_point sorvenat_warnings)
if(MINGW)
  target_link_libraries(sorvenat_project_flags INTERFACE sorvenat_static_runtime)
endif()
# One include root: every include names its folder ("driver/eigen_update.h"),
# so that a reader sees which layer a header comes from. The public headers
# are named as users name them ("sorvenat/sorvenat.h").
target_include_directories(sorvenat_project_flags INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)

# Flags that would undo the ones above, wherever a target or a source file
# could carry them.
set(SORVENAT_FORBIDDEN_FLAGS "(-ffast-math|-Ofast|-ffp-contract=(fast|on)|-mfpmath=387|-funsafe-math-optimizations|-fassociative-math)")

# The directories of this project under DIR (those added from outside the
# source tree, such as GoogleTest in a cross build, are not its own).
function(sorvenat_project_directories dir out)
  set(found ${dir})
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdirectory}" NORMALIZE inside)
    if(inside)
      sorvenat_project_directories(${subdirectory} below)
      list(APPEND found ${below})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(sorvenat_check_project_flags)
  foreach(flags_variable CMAKE_CXX_FLAGS CMAKE_C_FLAGS CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE})
    string(TOUPPER "${flags_variable}" flags_variable)
    if("${${flags_variable}}" MATCHES "${SORVENAT_FORBIDDEN_FLAGS}")
      message(FATAL_ERROR "${flags_variable} holds ${CMAKE_MATCH_1}, which changes the bits")
    endif()
  endforeach()

  sorvenat_project_directories(${PROJECT_SOURCE_DIR} directories)
  set(missing "")
  set(checked 0)
  foreach(directory IN LISTS directories)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        continue()
      endif()
      math(EXPR checked "${checked} + 1")
      get_target_property(links ${target} LINK_LIBRARIES)
      if(NOT links MATCHES "(^|;|:)sorvenat_project_flags(>|;|$)")
        list(APPEND missing ${target})
      endif()
      get_target_property(options ${target} COMPILE_OPTIONS)
      get_target_property(sources ${target} SOURCES)
      foreach(source IN LISTS sources)
        if(source MATCHES "^\\$<")
          continue()
        endif()
        get_source_file_property(source_options ${source} TARGET_DIRECTORY ${target}
          COMPILE_OPTIONS)
        get_source_file_property(source_flags ${source} TARGET_DIRECTORY ${target}
          COMPILE_FLAGS)
        list(APPEND options ${source_options} ${source_flags})
      endforeach()
      if("${options}" MATCHES "${SORVENAT_FORBIDDEN_FLAGS}")
        message(FATAL_ERROR "${target} is compiled with ${CMAKE_MATCH_1}, which changes the bits")
      endif()
    endforeach()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "these targets do not link sorvenat_project_flags (cmake/"
                        "ProjectFlags.cmake), so they would lack the floating-point flags "
                        "the bits depend on: ${missing}")
  endif()
  message(STATUS "Project flags on all ${checked} targets")
endfunction()
