# Cross-compiling for 64-bit Windows with Debian's mingw-w64, in its posix
# threads flavour (std::thread, std::mutex). The C and C++ runtimes are
# linked in statically, so validar-ie.exe and ckie.dll need no DLL beyond
# Windows' own.
# mingw-w64-i686.cmake sets IE_MINGW_PROCESSADOR for 32-bit Windows.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT IE_MINGW_PROCESSADOR)
  set(IE_MINGW_PROCESSADOR x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${IE_MINGW_PROCESSADOR})
set(_mingw ${IE_MINGW_PROCESSADOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
# Tests that run a Windows program run it under wine.
find_program(_wine wine)
if(_wine)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_wine})
endif()
