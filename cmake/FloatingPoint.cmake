# sorvenat_floating_point: the compiler flags the bits depend on, for the
# project's own targets (linked through sorvenat_project_flags, cmake/
# ProjectFlags.cmake), not for the whole directory tree: a project that
# includes this one keeps its own flags.
#
# Every result of the module is fixed to the bit, so the compiler may not
# re-associate, contract or widen any floating-point operation:
#   -ffp-contract=off   no fused multiply-add, on any target
#   -fno-fast-math      the IEEE semantics the formulas are written for
#   -msse2 -mfpmath=sse on 32-bit x86: double arithmetic in SSE registers,
#                       never in the 80-bit x87 stack (double rounding)
# The flags are those of GCC and Clang; a compiler without them could not
# promise the bits, so configuration stops (the C of tests/capi, which does
# no arithmetic, gets them from the same expressions).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
  message(FATAL_ERROR "sorvenat needs GCC or Clang: its floating-point flags "
                      "(-ffp-contract=off, SSE2 on 32-bit x86) are theirs, and "
                      "${CMAKE_CXX_COMPILER_ID} was found")
endif()
set(SORVENAT_GCC_LIKE
  "$<OR:$<COMPILE_LANG_AND_ID:CXX,GNU,Clang,AppleClang>,$<COMPILE_LANG_AND_ID:C,GNU,Clang,AppleClang>>")

add_library(sorvenat_floating_point INTERFACE)
target_compile_options(sorvenat_floating_point INTERFACE
  $<${SORVENAT_GCC_LIKE}:-ffp-contract=off -fno-fast-math>)

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$" OR
   (CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "86"))
  set(SORVENAT_X86_32 ON)
  # Two ways back onto the x87 stack remain, closed here:
  # - std::sqrt keeps a call to the C library's sqrt for arguments whose
  #   result is NaN, only to set errno (which nothing reads); 32-bit C
  #   libraries compute and return it on the x87 stack. -fno-math-errno
  #   leaves the bare sqrtsd, the correctly rounded square root, for every
  #   argument.
  # - mingw-w64's math.h defines fabs for 32-bit x86 as inline x87 assembly;
  #   without its inline definitions the compiler's own fabs (andpd) is used.
  target_compile_options(sorvenat_floating_point INTERFACE
    $<${SORVENAT_GCC_LIKE}:-msse2 -mfpmath=sse -fno-math-errno>)
  if(MINGW)
    target_compile_definitions(sorvenat_floating_point INTERFACE __CRT__NO_INLINE)
  endif()
else()
  set(SORVENAT_X86_32 OFF)
endif()
