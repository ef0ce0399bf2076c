# Cross build for 64-bit Windows with mingw-w64; the programs run under Wine, which is
# how ctest starts them (CMAKE_CROSSCOMPILING_EMULATOR). With KARVEX_QT_WINDOWS naming the
# Qt that scripts/build-windows makes, the whole program is built; without it only what
# needs no Qt.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-compilers.cmake)

find_program(KARVEX_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KARVEX_WINE})
