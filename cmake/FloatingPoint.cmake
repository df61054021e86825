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
  # Two ways back onto the x87 stack remain, closed here:
  # - std::sqrt keeps a call to the C library's sqrt for arguments whose
  #   result is NaN, only to set errno (which nothing reads); 32-bit C
  #   libraries compute and return it on the x87 stack. -fno-math-errno
  #   leaves the bare sqrtsd, the correctly rounded square root, for every
  #   argument.
  # - mingw-w64's math.h defines fabs for 32-bit x86 as inline x87 assembly;
  #   without its inline definitions the compiler's own fabs (andpd) is used.
  add_compile_options(-fno-math-errno)
  if(MINGW)
    add_compile_definitions(__CRT__NO_INLINE)
  endif()
endif()
