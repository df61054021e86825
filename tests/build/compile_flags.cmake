# Every compilation of the project's own sources, as the build runs it
# (compile_commands.json), carries the floating-point flags the bits depend
# on and none that would undo them. The configuration checks the targets'
# links (cmake/ProjectFlags.cmake); this reads the commands themselves, so a
# flag lost or overridden on the way (a source file's own options, a preset's
# CMAKE_CXX_FLAGS after ours) shows too.
#
#   cmake -DCOMMANDS=<build>/compile_commands.json -DSOURCE_DIR=<source>
#         -DX86_32=ON|OFF -P compile_flags.cmake
file(READ ${COMMANDS} json)
string(JSON count LENGTH "${json}")
if(count EQUAL 0)
  message(FATAL_ERROR "no compilations in ${COMMANDS}")
endif()
set(required -ffp-contract=off -fno-fast-math)
if(X86_32)
  list(APPEND required -msse2 -mfpmath=sse)
endif()
set(forbidden "(-ffast-math|-Ofast|-ffp-contract=(fast|on)|-mfpmath=387|-funsafe-math-optimizations|-fassociative-math)( |$)")
set(checked 0)
set(faults "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON file GET "${json}" ${index} file)
  cmake_path(IS_PREFIX SOURCE_DIR "${file}" NORMALIZE inside)
  if(NOT inside)
    continue()
  endif()
  string(JSON command GET "${json}" ${index} command)
  math(EXPR checked "${checked} + 1")
  # The last -ffp-contract= and -mfpmath= of a command are the ones that count.
  foreach(flag IN LISTS required)
    string(REGEX REPLACE "=.*" "=" stem "${flag}")
    string(REGEX MATCHALL "(^| )${stem}[^ ]*" given "${command}")
    list(POP_BACK given last_given)
    string(STRIP "${last_given}" last_given)
    if(NOT last_given STREQUAL flag)
      list(APPEND faults "${file}: ${flag} missing or overridden")
    endif()
  endforeach()
  if(command MATCHES "${forbidden}")
    list(APPEND faults "${file}: ${CMAKE_MATCH_1}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "compilations without the floating-point flags:\n  ${faults}")
endif()
list(JOIN required " " required_text)
message(STATUS "${checked} compilations of the project's sources, all with ${required_text}")
