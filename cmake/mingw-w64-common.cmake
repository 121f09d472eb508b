# What the mingw-w64 cross builds share; the toolchain file of each
# architecture sets CMAKE_SYSTEM_PROCESSOR and kelvo_triplet, then includes
# this.
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model first: GCC 12's win32 model has no std::thread, on
# which the converter reads its logs (a pool of threads) and the tests run.
# C is for GoogleTest's build only.
find_program(CMAKE_C_COMPILER NAMES ${kelvo_triplet}-gcc-posix ${kelvo_triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${kelvo_triplet}-g++-posix ${kelvo_triplet}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${kelvo_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${kelvo_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CLI11 is header-only, and Debian installs it for the host alone: its package
# names the host's /usr/include, whose C headers must not shadow the
# target's. A view of the package that holds its own headers and nothing else
# serves the target.
if(NOT CLI11_DIR AND EXISTS /usr/share/cmake/CLI11/CLI11Config.cmake
   AND EXISTS /usr/include/CLI/CLI.hpp)
  set(kelvo_cli11_view ${CMAKE_BINARY_DIR}/host-cli11)
  file(MAKE_DIRECTORY ${kelvo_cli11_view}/include ${kelvo_cli11_view}/share/cmake)
  file(CREATE_LINK /usr/include/CLI ${kelvo_cli11_view}/include/CLI SYMBOLIC)
  file(CREATE_LINK /usr/share/cmake/CLI11 ${kelvo_cli11_view}/share/cmake/CLI11 SYMBOLIC)
  set(CLI11_DIR ${kelvo_cli11_view}/share/cmake/CLI11 CACHE PATH "CLI11's package for the target")
endif()

# zlib's static library, not its import library: no zlib1.dll beside the .exe.
set(ZLIB_USE_STATIC_LIBS ON)

# The run time linked in, so that the .exe needs no DLL beyond the system's
# and runs on a bare Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
