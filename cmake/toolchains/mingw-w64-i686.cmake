# Cross toolchain for 32-bit Windows (i686-w64-mingw32, posix threads).
# Double arithmetic goes to SSE2 (cmake/FloatingPoint.cmake adds -msse2
# -mfpmath=sse for this processor), never to the x87 stack.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SORVENAT_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
