# Checks the PE tables of one Windows file against what it must be:
#
#   cmake -DOBJDUMP=prog -DFILE=path -DMACHINE=x86-64|i386
#         [-DEXPORTS="A;B"]        exactly these exported names (none if empty)
#         [-DHOST_DLLS="x.dll;.."] DLLs it may import besides Windows' own
#         [-DIMPORTS="dll:name;.."] imports that must be there
#         [-DNOT_IMPORTS="name;.."] imports that must not be there
#         -P dll_tables.cmake
#
# Windows' own DLLs are the system and C runtime libraries; anything else (a
# compiler runtime such as libstdc++-6.dll, libgcc_s_*.dll or
# libwinpthread-1.dll) would have to be shipped with the file and is a fault.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../support/binary_checks.cmake)
require_variables(OBJDUMP FILE MACHINE)
set(system_dll_regex "^(kernel32|msvcrt|ucrtbase|ntdll|user32|advapi32|api-ms-win-[a-z0-9-]+)\\.dll$")

tool_listing(listing ${OBJDUMP} -p ${FILE})
get_filename_component(name "${FILE}" NAME)
set(faults "")

# Machine type: the object format and the optional header's magic.
if(MACHINE STREQUAL "x86-64")
  set(want_format "pei-x86-64")
  set(want_magic "PE32+")
  set(magic_regex "PE32\\+\\)")
else()
  set(want_format "pei-i386")
  set(want_magic "PE32")
  set(magic_regex "PE32\\)")
endif()
if(NOT listing MATCHES "file format ${want_format}\n")
  list(APPEND faults "not a ${MACHINE} file (want format ${want_format})")
endif()
if(NOT listing MATCHES "Magic[\t ]+[0-9a-f]+[\t ]+\\(${magic_regex}")
  list(APPEND faults "optional header is not ${want_magic}")
endif()

# Walk the listing: "DLL Name: x" opens a block of imported names, the
# "[Ordinal/Name Pointer] Table" the exported names; a blank line ends either.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(section "")
set(dll "")
set(dlls "")
set(imports "")
set(exports "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\tDLL Name: (.+)$")
    set(section imports)
    set(dll "${CMAKE_MATCH_1}")
    string(TOLOWER "${dll}" dll)
    list(APPEND dlls "${dll}")
  elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(section exports)
  elseif(line STREQUAL "")
    set(section "")
  elseif(section STREQUAL "imports" AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([^ ]+)")
    list(APPEND imports "${dll}:${CMAKE_MATCH_1}")
  elseif(section STREQUAL "exports" AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND exports "${CMAKE_MATCH_1}")
  endif()
endforeach()

check_exports(exports)

set(host_dlls "")
foreach(dll IN LISTS HOST_DLLS)
  string(TOLOWER "${dll}" dll)
  list(APPEND host_dlls "${dll}")
endforeach()
foreach(dll IN LISTS dlls)
  if(NOT dll MATCHES "${system_dll_regex}" AND NOT dll IN_LIST host_dlls)
    list(APPEND faults "imports from ${dll}, which is neither Windows' own nor the host's")
  endif()
endforeach()

foreach(entry IN LISTS IMPORTS)
  string(TOLOWER "${entry}" entry_lower)
  string(REGEX REPLACE ":.*" "" want_dll "${entry_lower}")
  string(REGEX REPLACE "^[^:]*:" "" want_name "${entry}")
  if(NOT "${want_dll}:${want_name}" IN_LIST imports)
    list(APPEND faults "does not import ${want_name} from ${want_dll}")
  endif()
endforeach()
foreach(unwanted IN LISTS NOT_IMPORTS)
  foreach(entry IN LISTS imports)
    if(entry MATCHES ":${unwanted}$")
      list(APPEND faults "imports ${entry}")
    endif()
  endforeach()
endforeach()

list(LENGTH exports export_count)
list(LENGTH imports import_count)
message("${name} (want ${MACHINE}): ${export_count} exports, ${import_count} imports from [${dlls}]")
if(faults)
  foreach(fault IN LISTS faults)
    message("${name}: ${fault}")
  endforeach()
  message(FATAL_ERROR "${name}: tables are not as they must be")
endif()
