# Cross build of the Windows libraries (scripts/build-windows-deps) with Debian's mingw-w64
# compilers (posix threads variant). scripts/build-windows-deps copies this file into the cache
# folder it builds, so that the Qt installed there keeps naming a file that stays beside it.
# The folder being built into is passed as -DCMAKE_FIND_ROOT_PATH, so that one library finds
# those built before it (libzip finds zlib); nothing is ever taken from the build machine's /usr.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
