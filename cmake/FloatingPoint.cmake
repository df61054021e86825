# Every result of the module is specified to the bit, so the compiler may not
# re-associate, contract or widen any floating-point operation:
#   -ffp-contract=off   no fused multiply-add, on any target
#   -fno-fast-math      the IEEE semantics the formulas are written for
#   -msse2 -mfpmath=sse on 32-bit x86: double arithmetic in SSE registers,
#                       never in the 80-bit x87 stack (double rounding)
# These flags are applied to every target of the project.
add_compile_options(-ffp-contract=off -fno-fast-math)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$" OR
   (CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "86"))
  add_compile_options(-msse2 -mfpmath=sse)
endif()
