# Fails when an inner loop of the lane kernels stores to the stack.
#
# The evaluation and midpoint passes are bound by the divider: one division
# per term, the sums carried from term to term in registers. A sum that the
# compiler keeps in a stack slot instead puts a store and a reload on every
# term's path, a chain about three times the divider's own interval, and the
# pass runs at a fraction of the limit with the same bits. Nothing in the
# results shows it, so the disassembly is read.
#
# A loop is the range from the target of a backward jump to the jump; an
# inner loop of the kernels is one that divides (the passes over the poles
# and the elementwise loops of the assembly, each one division per element).
# Inside it, no instruction may write a memory operand addressed from the
# stack pointer, or from the frame pointer in a function that sets one up,
# and none may push. Loads from the stack are allowed: on 32-bit x86 the
# eight vector registers cannot hold every loop-invariant operand, and a
# reload of one is off the chain of the sums.
#
# The kernels of a set live in the namespace sorvenat::<set> (see
# wide_code_in_kernels.cmake); SETS lists the sets whose kernels must be
# found, and each must show at least one dividing loop.
#
#   cmake -DOBJDUMP=prog -DFILES="libsolver.a" -DSETS="sse2;avx2" -P stack_traffic_in_kernel_loops.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../support/binary_checks.cmake)
require_variables(OBJDUMP FILES SETS)

kernel_name_regex(kernel_regex)
foreach(set IN LISTS SETS)
  set(loops_${set} 0)
endforeach()

set(faults 0)

# Checks the function gathered in ins_0 .. ins_<count - 1> (addresses in
# addr_<i>, decimal).
macro(check_function)
  if(kernel_set AND count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      if(NOT DEFINED back_${i})
        continue()
      endif()
      # The loop [back_<i>, addr_<i>]: does it divide, and what does it store?
      set(divides OFF)
      set(inner ON)
      set(stores "")
      foreach(k RANGE ${last})
        if(addr_${k} LESS back_${i} OR addr_${k} GREATER addr_${i})
          continue()
        endif()
        # A range that returns is a block placed after the body jumping back
        # into it, not a loop; one that holds a loop of another head is an
        # outer loop, whose inner loops are checked on their own.
        if(mnem_${k} MATCHES "^ret")
          set(inner OFF)
        endif()
        if(DEFINED back_${k} AND NOT back_${k} EQUAL back_${i})
          set(inner OFF)
        endif()
        if(mnem_${k} MATCHES "^v?div[ps]d$")
          set(divides ON)
        endif()
        if(mnem_${k} MATCHES "^(cmp|test|ucomi|comi|vucomi|vcomi|bt|nop)")
          continue()
        endif()
        if(mnem_${k} MATCHES "^push")
          list(APPEND stores "${mnem_${k}} ${oper_${k}}")
        elseif(oper_${k} MATCHES "${stack_operand}$")
          list(APPEND stores "${mnem_${k}} ${oper_${k}}")
        endif()
      endforeach()
      if(inner AND divides)
        math(EXPR loops_${kernel_set} "${loops_${kernel_set}} + 1")
        if(stores)
          math(EXPR faults "${faults} + 1")
          message("${name}: ${function}: loop ending at ${addr_${i}} stores to the stack: ${stores}")
        endif()
      endif()
    endforeach()
  endif()
  foreach(k RANGE ${count})
    unset(addr_${k})
    unset(mnem_${k})
    unset(oper_${k})
    unset(back_${k})
  endforeach()
  set(count 0)
endmacro()

foreach(file IN LISTS FILES)
  get_filename_component(name "${file}" NAME)
  disassembly(listing ${file})
  string(REPLACE ";" "," listing "${listing}")
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(function "")
  set(kernel_set "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      set(label "${CMAKE_MATCH_1}")
      check_function()
      set(function "${label}")
      set(kernel_set "")
      if(function MATCHES "${kernel_regex}")
        string(REGEX REPLACE "^[0-9]+" "" kernel_set "${CMAKE_MATCH_1}")
      endif()
      # The stack pointer always addresses the stack; the frame pointer only
      # once the function has copied the stack pointer into it.
      set(stack_operand "\\(%[re]sp(,[^)]*)?\\)")
      continue()
    endif()
    if(NOT kernel_set)
      continue()
    endif()
    if(NOT line MATCHES "^ *([0-9a-f]+):\t([^ ]+)( +(.*))?$")
      continue()
    endif()
    math(EXPR address "0x${CMAKE_MATCH_1}")
    set(addr_${count} ${address})
    set(mnem_${count} "${CMAKE_MATCH_2}")
    set(oper_${count} "${CMAKE_MATCH_4}")
    set(mnemonic "${CMAKE_MATCH_2}")
    set(operands "${CMAKE_MATCH_4}")
    if(mnemonic STREQUAL "mov" AND operands MATCHES "^%[re]sp,%[re]bp$")
      set(stack_operand "\\(%[re][sb]p(,[^)]*)?\\)")
    endif()
    if(mnemonic MATCHES "^j" AND operands MATCHES "^([0-9a-f]+) <")
      math(EXPR target "0x${CMAKE_MATCH_1}")
      if(NOT target GREATER address)
        set(back_${count} ${target})
      endif()
    endif()
    math(EXPR count "${count} + 1")
  endforeach()
  check_function()
endforeach()

foreach(set IN LISTS SETS)
  message("kernels of ${set}: ${loops_${set}} dividing loops")
  if(loops_${set} EQUAL 0)
    message(FATAL_ERROR "no dividing loop in the ${set} kernels: are they named sorvenat::${set}?")
  endif()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} dividing loops of the lane kernels store to the stack")
endif()
