# Fails when the disassembly of the given files (static libraries or linked
# modules) holds an instruction of a wider instruction set than the baseline
# outside the lane kernels of that set. The kernels of a set keep all of
# their code in the namespace sorvenat::<set> (SETS lists the sets built
# in; tests/support/binary_checks.cmake, kernel_name_regex). Anywhere else, such
# an instruction would run on processors without the set and fault there:
# a weak definition emitted in a kernel's file and kept by the linker for
# other code, or a helper of the kernels inlined elsewhere.
#
# Wide instructions are those encoded with a VEX or EVEX prefix (AVX, AVX2,
# AVX-512): objdump writes their mnemonics with a leading "v" (vaddpd,
# vmovupd, vzeroupper, ...) or, for the AVX-512 mask registers, "k"; their
# operands may be ymm, zmm or mask registers. The few legacy instructions
# whose mnemonics also begin with "v" (verr, verw and the virtualisation
# ones) are not counted.
#
# The test also fails when a listed set's kernels show no wide instruction
# at all: the names would then not be what the test looks for.
#
#   cmake -DOBJDUMP=prog -DFILES="a.a;b.so" -DSETS="avx2;avx512" -P wide_code_in_kernels.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/../support/binary_checks.cmake)
require_variables(OBJDUMP FILES SETS)

kernel_name_regex(kernel_regex)
foreach(set IN LISTS SETS)
  set(in_kernels_${set} 0)
endforeach()
set(legacy_v_regex "^v(err|erw|mcall|mlaunch|mresume|mxoff|mxon|mread|mwrite|mptrld|mptrst|mclear|mrun|mload|msave|mmcall|mfunc)$")

set(found 0)
foreach(file IN LISTS FILES)
  disassembly(listing ${file})
  # Only the function labels and the lines that may hold a wide instruction.
  string(REGEX MATCHALL "[^\n]*(>:|\t[vk{]|%[yz]mm|%k[0-7])[^\n]*" lines "${listing}")
  set(function "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ <(.*)>:$")
      set(function "${CMAKE_MATCH_1}")
      set(kernel_set "")
      if(function MATCHES "${kernel_regex}")
        string(REGEX REPLACE "^[0-9]+" "" kernel_set "${CMAKE_MATCH_1}")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "^ *[0-9a-f]+:\t([^ ]+)( +(.*))?$")
      continue()
    endif()
    set(mnemonic "${CMAKE_MATCH_1}")
    set(operands "${CMAKE_MATCH_3}")
    set(wide OFF)
    if(mnemonic MATCHES "^[vk][a-z0-9]+$" AND NOT mnemonic MATCHES "${legacy_v_regex}")
      set(wide ON)
    elseif(mnemonic MATCHES "^{(vex|vex3|evex)}$" OR operands MATCHES "%[yz]mm|%k[0-7]")
      set(wide ON)
    endif()
    if(NOT wide)
      continue()
    endif()
    if(kernel_set)
      math(EXPR in_kernels_${kernel_set} "${in_kernels_${kernel_set}} + 1")
    else()
      math(EXPR count "${count} + 1")
      if(count LESS_EQUAL 10)
        message("${file}: ${mnemonic} ${operands} in ${function}")
      endif()
    endif()
  endforeach()
  get_filename_component(name "${file}" NAME)
  message("${name}: ${count} wide instructions outside the kernels")
  math(EXPR found "${found} + ${count}")
endforeach()

foreach(set IN LISTS SETS)
  message("kernels of ${set}: ${in_kernels_${set}} wide instructions")
  if(in_kernels_${set} EQUAL 0)
    message(FATAL_ERROR "no wide instruction in the ${set} kernels: are they named sorvenat::${set}?")
  endif()
endforeach()
if(found GREATER 0)
  message(FATAL_ERROR "${found} wide instructions outside the lane kernels")
endif()
