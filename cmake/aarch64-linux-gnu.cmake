# Cross build for 64-bit ARM (arm64) Linux with Debian's
# g++-aarch64-linux-gnu, tested under qemu-aarch64:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(kelvo_triplet aarch64-linux-gnu)
set(kelvo_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
