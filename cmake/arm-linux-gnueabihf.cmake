# Cross build for 32-bit ARM with hardware floating point (armhf) Linux with Debian's
# g++-arm-linux-gnueabihf, tested under qemu-arm:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(kelvo_triplet arm-linux-gnueabihf)
set(kelvo_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
