# Cross build for big-endian 64-bit IBM Z (s390x) Linux with Debian's
# g++-s390x-linux-gnu, tested under qemu-s390x:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(kelvo_triplet s390x-linux-gnu)
set(kelvo_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
