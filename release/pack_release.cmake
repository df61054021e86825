# Builds the modules in both Windows presets and packs the release archive.
#
#   cmake -DSOURCE_DIR=.. -DSTAGING_DIR=.. -DZIP=zip -DARCHIVE=out.zip
#         -P pack_release.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE_DIR STAGING_DIR ARCHIVE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is required")
  endif()
endforeach()
if(NOT ZIP)
  message(FATAL_ERROR "zip is needed to pack the archive (scripts/install-deps.sh installs it)")
endif()

# The module functions: the list the builds take (gateway/modules.cmake).
include(${SOURCE_DIR}/gateway/modules.cmake)
set(targets ${sorvenat_functions})
list(TRANSFORM targets APPEND _mex)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

file(REMOVE_RECURSE ${STAGING_DIR})
file(MAKE_DIRECTORY ${STAGING_DIR})
foreach(entry mingw64:mexw64:x86_64-w64-mingw32 mingw32:mexw32:i686-w64-mingw32)
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 preset)
  list(GET entry 1 suffix)
  list(GET entry 2 triple)
  run(${CMAKE_COMMAND} --preset ${preset})
  run(${CMAKE_COMMAND} --build --preset ${preset} --target ${targets})
  foreach(name IN LISTS sorvenat_functions)
    set(module ${STAGING_DIR}/${name}.${suffix})
    file(COPY_FILE ${SOURCE_DIR}/build/${preset}/bin/${name}.${suffix} ${module})
    # Symbols and debug sections are of no use to MATLAB; the export table
    # stays as it is.
    run(${triple}-strip --strip-unneeded ${module})
  endforeach()
endforeach()
# Each function's module files for both targets and its help text.
set(files)
foreach(name IN LISTS sorvenat_functions)
  file(COPY ${SOURCE_DIR}/gateway/${name}.m DESTINATION ${STAGING_DIR})
  list(APPEND files ${name}.m ${name}.mexw32 ${name}.mexw64)
endforeach()
file(COPY ${SOURCE_DIR}/gateway/Contents.m ${SOURCE_DIR}/LICENSE DESTINATION ${STAGING_DIR})
list(APPEND files Contents.m LICENSE README.txt)
file(COPY ${SOURCE_DIR}/release/README.txt DESTINATION ${STAGING_DIR})

# The readme in Windows line ends, for Notepad.
file(READ ${STAGING_DIR}/README.txt text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGING_DIR}/README.txt "${text}")

file(REMOVE ${ARCHIVE})
execute_process(
  COMMAND ${ZIP} -q -X -j ${ARCHIVE} ${files}
  WORKING_DIRECTORY ${STAGING_DIR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zip failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ARCHIVE} OUTPUT_VARIABLE listing)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(SORT listing)
set(expected ${files})
list(SORT expected)
if(NOT listing STREQUAL expected)
  message(FATAL_ERROR "the archive holds [${listing}]; expected [${expected}]")
endif()
message("packed ${ARCHIVE}: ${listing}")
