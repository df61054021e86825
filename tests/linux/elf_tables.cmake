# Checks the dynamic tables of one ELF shared object against what it must be:
#
#   cmake -DREADELF=prog -DFILE=path
#         [-DEXPORTS="A;B"]            exactly these defined dynamic symbols
#         [-DNOT_NEEDED="regex;.."]    no needed library may match these
#         [-DNO_RUNPATH=ON]            no RUNPATH or RPATH entry at all
#         -P elf_tables.cmake
#
# The needed libraries are the NEEDED entries of the dynamic section (what
# the dynamic loader must find when the file is loaded); the exports are the
# symbols of the dynamic symbol table that the file itself defines.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../support/binary_checks.cmake)
require_variables(READELF FILE)
get_filename_component(name "${FILE}" NAME)

function(readelf_lines option out)
  tool_listing(listing ${READELF} ${option} -W ${FILE})
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

readelf_lines(--dynamic dynamic_lines)
set(needed "")
set(search_paths "")
foreach(line IN LISTS dynamic_lines)
  if(line MATCHES "\\(NEEDED\\) +Shared library: \\[(.+)\\]")
    list(APPEND needed "${CMAKE_MATCH_1}")
  elseif(line MATCHES "\\((RUNPATH|RPATH)\\) +Library (runpath|rpath): \\[(.*)\\]")
    list(APPEND search_paths "${CMAKE_MATCH_3}")
  endif()
endforeach()

# Num: Value Size Type Bind Vis Ndx Name; UND marks a symbol taken from
# elsewhere, and a version suffix (name@VERSION) is not part of the name.
readelf_lines(--dyn-syms symbol_lines)
set(exports "")
foreach(line IN LISTS symbol_lines)
  if(line MATCHES "^ *[0-9]+: [0-9a-f]+ +[0-9]+ +[A-Z_]+ +(GLOBAL|WEAK|GNU_UNIQUE) +[A-Z_]+ +([A-Z0-9]+) +([^ @]+)")
    # The linker's own section markers (without a version script) are not
    # the file's interface.
    set(symbol "${CMAKE_MATCH_3}")
    if(NOT CMAKE_MATCH_2 STREQUAL "UND" AND NOT symbol MATCHES "^(__bss_start|_edata|_end)$")
      list(APPEND exports "${symbol}")
    endif()
  endif()
endforeach()

set(faults "")
check_exports(exports)
foreach(library IN LISTS needed)
  foreach(pattern IN LISTS NOT_NEEDED)
    if(library MATCHES "${pattern}")
      list(APPEND faults "needs ${library}")
    endif()
  endforeach()
endforeach()

if(NO_RUNPATH AND search_paths)
  list(APPEND faults "has a search path [${search_paths}]")
endif()

list(LENGTH exports export_count)
message("${name}: ${export_count} exports, needs [${needed}]")
if(faults)
  foreach(fault IN LISTS faults)
    message("${name}: ${fault}")
  endforeach()
  message(FATAL_ERROR "${name}: dynamic tables are not as they must be")
endif()
