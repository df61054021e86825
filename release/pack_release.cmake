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
  run(${CMAKE_COMMAND} --build --preset ${preset} --target sorvenat_mex sorvenat_eig_mex
    sorvenat_update_mex)
  foreach(name sorvenat sorvenat_eig sorvenat_update)
    set(module ${STAGING_DIR}/${name}.${suffix})
    file(COPY_FILE ${SOURCE_DIR}/build/${preset}/bin/${name}.${suffix} ${module})
    # Symbols and debug sections are of no use to MATLAB; the export table
    # stays as it is.
    run(${triple}-strip --strip-unneeded ${module})
  endforeach()
endforeach()
file(COPY ${SOURCE_DIR}/gateway/sorvenat.m ${SOURCE_DIR}/gateway/sorvenat_eig.m
  ${SOURCE_DIR}/gateway/sorvenat_update.m ${SOURCE_DIR}/gateway/Contents.m
  ${SOURCE_DIR}/LICENSE DESTINATION ${STAGING_DIR})
file(COPY ${SOURCE_DIR}/release/README.txt DESTINATION ${STAGING_DIR})

# The readme in Windows line ends, for Notepad.
file(READ ${STAGING_DIR}/README.txt text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${STAGING_DIR}/README.txt "${text}")

file(REMOVE ${ARCHIVE})
execute_process(
  COMMAND ${ZIP} -q -X -j ${ARCHIVE} sorvenat.mexw64 sorvenat.mexw32 sorvenat.m
    sorvenat_eig.mexw64 sorvenat_eig.mexw32 sorvenat_eig.m sorvenat_update.mexw64
    sorvenat_update.mexw32 sorvenat_update.m Contents.m LICENSE README.txt
  WORKING_DIRECTORY ${STAGING_DIR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zip failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ARCHIVE} OUTPUT_VARIABLE listing)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(SORT listing)
if(NOT listing STREQUAL
   "Contents.m;LICENSE;README.txt;sorvenat.m;sorvenat.mexw32;sorvenat.mexw64;sorvenat_eig.m;sorvenat_eig.mexw32;sorvenat_eig.mexw64;sorvenat_update.m;sorvenat_update.mexw32;sorvenat_update.mexw64")
  message(FATAL_ERROR "the archive holds [${listing}]")
endif()
message("packed ${ARCHIVE}: ${listing}")
