# Fails when the disassembly of the given object files or libraries holds any
# x87 instruction but the one pair that the 32-bit calling convention forces:
# a function returns a double on the x87 stack, so the callee loads it there
# from memory (fldl) and the caller stores it back (fstpl). Both are exact
# moves of a 64-bit double. Anything else (arithmetic, which rounds to 64-bit
# significands first and to 53 bits on the store; fabs, fchs, comparisons,
# conversions, 32- or 80-bit loads) means double arithmetic has left SSE2, and
# the results would no longer be the same bits as on every other build.
#
#   cmake -DOBJDUMP=prog -DFILES="a.a;b.a" -P no_x87.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../support/binary_checks.cmake)
require_variables(OBJDUMP FILES)

set(found 0)
foreach(file IN LISTS FILES)
  disassembly(listing ${file})
  string(REPLACE "\n" ";" lines "${listing}")
  set(function "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      set(function "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^ *[0-9a-f]+:\t(fldl|fstpl) +(-?0x[0-9a-f]+)?\\(")
      # a double returned on the x87 stack: an exact move, allowed
    elseif(line MATCHES "^ *[0-9a-f]+:\t(f[a-z0-9]*)( |$)")
      math(EXPR count "${count} + 1")
      if(count LESS_EQUAL 10)
        message("${file}: ${CMAKE_MATCH_1} in ${function}")
      endif()
    endif()
  endforeach()
  get_filename_component(name "${file}" NAME)
  message("${name}: ${count} x87 instructions beyond returned doubles")
  math(EXPR found "${found} + ${count}")
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} x87 instructions in the numerical code")
endif()
