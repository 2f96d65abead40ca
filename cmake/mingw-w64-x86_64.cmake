# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HORAVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HORAVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HORAVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${HORAVEL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${HORAVEL_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${HORAVEL_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# The cross-built libraries' prefixes come in through CMAKE_PREFIX_PATH; they
# are searched below as well as the compiler's own root.
set(CMAKE_FIND_ROOT_PATH /usr/${HORAVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
