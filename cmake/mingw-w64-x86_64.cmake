# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HORAVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HORAVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HORAVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HORAVEL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${HORAVEL_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${HORAVEL_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries are looked for only in the compiler's own root and in the
# prefixes of the libraries cross-built for it (scripts/windows/build-deps.sh),
# never among the build machine's own.
set(HORAVEL_WINDOWS_PREFIXES "" CACHE STRING "Install prefixes of the cross-built libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HORAVEL_WINDOWS_PREFIXES)
set(CMAKE_FIND_ROOT_PATH /usr/${HORAVEL_MINGW_TRIPLE} ${HORAVEL_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
