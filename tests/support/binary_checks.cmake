# What the checks of built files (tests/isa, tests/linux, tests/windows)
# share, for their cmake -P scripts: the required variables, a tool's
# listing of a file, the names of the lane kernels, the export comparison.

# Fails unless every named variable is defined.
function(require_variables)
  foreach(var IN LISTS ARGN)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "${var} is required")
    endif()
  endforeach()
endfunction()

# The output of `TOOL ARGS...` into OUT; fails when the tool does.
function(tool_listing out tool)
  execute_process(COMMAND ${tool} ${ARGN}
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${tool} ${ARGN} failed")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

# The disassembly of FILE by OBJDUMP into OUT.
function(disassembly out file)
  tool_listing(listing ${OBJDUMP} -d --no-show-raw-insn ${file})
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

# The regex of the mangled names of the lane kernels of the sets in SETS:
# they live in sorvenat::<set>, so each name begins with
# _ZN8sorvenat<length><set> (_ZZN... for a lambda's body, one more leading
# underscore on 32-bit Windows). CMAKE_MATCH_1 then holds <length><set>.
function(kernel_name_regex out)
  set(names "")
  foreach(set IN LISTS SETS)
    string(LENGTH "${set}" length)
    list(APPEND names "${length}${set}")
  endforeach()
  list(JOIN names "|" names)
  set(${out} "^_?_ZZ?N8sorvenat(${names})" PARENT_SCOPE)
endfunction()

# Appends to FAULTS (in the caller) when the exports GOT are not exactly
# those of the list EXPORTS (when it is defined).
macro(check_exports got)
  if(DEFINED EXPORTS)
    set(want_exports ${EXPORTS})
    list(SORT want_exports)
    set(got_exports ${${got}})
    list(SORT got_exports)
    if(NOT got_exports STREQUAL want_exports)
      list(APPEND faults "exports are [${got_exports}], want exactly [${want_exports}]")
    endif()
  endif()
endmacro()
