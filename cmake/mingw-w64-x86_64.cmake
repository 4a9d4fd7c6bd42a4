# Cross build for 64-bit Windows with Debian's mingw-w64 g++ (posix threads variant), as
# scripts/build-windows runs it:
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DVELVANE_WINDOWS_LIBS=LIBS-FOLDER
# Programs are linked statically (C++ runtime and threads included), so that a .exe runs on a
# Windows with nothing installed. Where wine64 is found, ctest runs the test programs under it,
# in a wine prefix of the build folder.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELVANE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELVANE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELVANE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELVANE_MINGW_TRIPLET}-windres)

# Libraries, headers and CMake packages come from the target's folder and the Windows libraries
# that scripts/build-windows-deps built (VELVANE_WINDOWS_LIBS, its libs folder), never from the
# build machine's /usr (whose headers are Linux ones); programs run at build time are the build
# machine's. A static Qt's toolchain file (which scripts/build-windows names, chaining this one)
# adds Qt's folder.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${VELVANE_MINGW_TRIPLET} ${VELVANE_WINDOWS_LIBS})
# pkg-config reads the Windows libraries' files alone. The folder is handed to the checks'
# test projects too, which read this file again in the same process (and environment).
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELVANE_WINDOWS_LIBS)
if(VELVANE_WINDOWS_LIBS)
    set(ENV{PKG_CONFIG_LIBDIR} ${VELVANE_WINDOWS_LIBS}/lib/pkgconfig)
else()
    set(ENV{PKG_CONFIG_LIBDIR} /usr/${VELVANE_MINGW_TRIPLET}/lib/pkgconfig)
endif()
set(ENV{PKG_CONFIG_PATH} "")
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
