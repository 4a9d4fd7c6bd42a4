# Cross build for 64-bit Windows with Debian's mingw-w64 g++ (posix threads variant):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# Programs are linked statically (C++ runtime and threads included), so that a .exe runs on a
# Windows with nothing installed. Where wine64 is found, ctest runs the test programs under it,
# in a wine prefix of the build folder.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELVANE_MINGW_TRIPLET}-windres)

# Libraries, headers and CMake packages come from the target's folder only, never from the
# build machine's /usr (whose headers are Linux ones); programs run at build time are the build
# machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${VELVANE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Debian installs the wine64 launcher in wine's own folder, not on PATH.
find_program(VELVANE_WINE64 wine64 PATHS /usr/lib/wine NO_CACHE)
if(VELVANE_WINE64 AND NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
        ${VELVANE_WINE64})
endif()
