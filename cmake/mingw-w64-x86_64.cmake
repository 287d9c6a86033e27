# Cross-builds the Windows program on Linux with Debian's MinGW-w64 for x86_64.
#
# The posix thread model, whose std::mutex GoogleTest needs (the win32 model of GCC 12 has none).
# Every executable is linked statically, its threading library included, so an .exe imports
# only DLLs that come with Windows.
# The project's own flags (-ffp-contract=off, no -march) apply unchanged: the same inputs give
# the same float bits here as on Linux.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingwTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwTriple}-windres)

# Libraries and headers come from the target's root only, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
