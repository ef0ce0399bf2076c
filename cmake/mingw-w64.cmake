# Cross build for 64-bit Windows with mingw-w64; the programs run under Wine, which is
# how ctest starts them (CMAKE_CROSSCOMPILING_EMULATOR). Only what needs no Qt is built.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: with the win32 one, std::thread and std::mutex do not compile.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A static runtime: a missing DLL makes a program exit with 53 and no word why.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(KARVEX_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KARVEX_WINE})
