# What the Linux cross builds share, for Debian's cross compilers
# (g++-TRIPLET) and the target's multiarch libraries (zlib1g-dev:ARCH); the
# toolchain file of each architecture sets CMAKE_SYSTEM_PROCESSOR,
# kelvo_triplet and kelvo_qemu, then includes this.
#
# Where the target's zlib cannot be installed beside the host's (Debian
# installs a multiarch library only at the host's version), its package
# unpacked into a folder of its own serves instead, named by
# -DKELVO_TARGET_LIBS=DIR; zlib is then linked statically.
set(CMAKE_SYSTEM_NAME Linux)

# C is for GoogleTest's build only.
find_program(CMAKE_C_COMPILER NAMES ${kelvo_triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${kelvo_triplet}-g++ REQUIRED)
set(CMAKE_LIBRARY_ARCHITECTURE ${kelvo_triplet})

# The target's C library is in /usr/TRIPLET, its multiarch libraries in
# /usr/lib/TRIPLET below /, and the headers of both in /usr/include, which
# Debian's cross compilers search themselves; so is CLI11, header-only, whose
# package is found below / as for the host. A library is looked for in the
# target's folders only: CMAKE_LIBRARY_ARCHITECTURE keeps the host's
# /usr/lib/x86_64-linux-gnu out.
set(KELVO_TARGET_LIBS "" CACHE PATH "The target's libraries unpacked into a folder of their own")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVO_TARGET_LIBS)
set(CMAKE_FIND_ROOT_PATH /usr/${kelvo_triplet} /)
if(KELVO_TARGET_LIBS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${KELVO_TARGET_LIBS})
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian ships ISA-L's library for one architecture at a time, so the
# target's libisal2 stands in /usr/lib/TRIPLET only where the host's does
# not: where it is there without its development link, it is named whole
# (its header, isa-l/igzip_lib.h, is the same for every architecture).
if(NOT ISAL_LIBRARY AND EXISTS /usr/lib/${kelvo_triplet}/libisal.so.2
   AND NOT EXISTS /usr/lib/${kelvo_triplet}/libisal.so)
  set(ISAL_LIBRARY /usr/lib/${kelvo_triplet}/libisal.so.2 CACHE FILEPATH "ISA-L for the target")
endif()

# ctest runs the test programs under qemu-user with the dynamic loader of
# /usr/TRIPLET and the C and C++ libraries beside it, found first: the
# multiarch libc6:ARCH that zlib1g:ARCH brings is another build of the C
# library, whose loader's private state the cross loader does not share (a
# program that starts a thread hangs in it). The target's other multiarch
# libraries in /usr/lib/TRIPLET are found by the loader as they are.
find_program(KELVO_QEMU ${kelvo_qemu})
if(KELVO_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVO_QEMU} -L /usr/${kelvo_triplet}
      -E LD_LIBRARY_PATH=/usr/${kelvo_triplet}/lib)
  # The host's locales are files of its byte order: a big-endian target finds
  # its own in KELVO_TARGET_LIBS, where .ci/cross.sh makes them.
  if(KELVO_TARGET_LIBS AND IS_DIRECTORY ${KELVO_TARGET_LIBS}/usr/lib/locale)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LOCPATH=${KELVO_TARGET_LIBS}/usr/lib/locale)
  endif()
endif()
