# Cross-compiling for 32-bit Windows (ckie.dll for 32-bit Office's VBA):
# the same toolchain as mingw-w64.cmake, on Debian's i686 mingw-w64.
set(IE_MINGW_PROCESSADOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
