/*
 * Finds CR and LF bytes 64 at a time, as one bit mask per block. A table gives the kernel for a
 * vector path; Search runs the scanner's kernel over the whole blocks and masks the shorter tail
 * itself. The block and mask it keeps let Next answer from the same block without rescanning.
 */
#include "io/byte_scan.h"

#include <iterator>

namespace io {

namespace {

// The mask of the n (<= 64) bytes at p, byte by byte.
std::uint64_t PortableMask(const char* p, std::size_t n) noexcept {
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (p[k] == '\r' || p[k] == '\n') mask |= std::uint64_t{1} << k;
  }
  return mask;
}

// The builds, in the order of support::kSimdPaths.
constexpr TBreakBlockKernel kKernels[] = {
    breaks::FirstBreakBlockPortable,
#if defined(KELVO_SIMD_SSE2)
    breaks::FirstBreakBlockSse2,
#else
    nullptr,
#endif
#if defined(KELVO_SIMD_AVX2)
    breaks::FirstBreakBlockAvx2,
#else
    nullptr,
#endif
#if defined(KELVO_SIMD_NEON)
    breaks::FirstBreakBlockNeon,
#else
    nullptr,
#endif
};
// Null entries hold the place of absent builds, so later paths keep their index.
static_assert(std::size(kKernels) == support::kSimdPathCount, "an entry for every path");

}  // namespace

TBreakBlock breaks::FirstBreakBlockPortable(const char* p, std::size_t blocks) noexcept {
  for (std::size_t k = 0; k < blocks; ++k) {
    const std::uint64_t mask = PortableMask(p + 64 * k, 64);
    if (mask != 0) return {k, mask};
  }
  return {blocks, 0};
}

TBreakBlockKernel BreakBlockKernel(support::TSimdPath path) noexcept {
  return kKernels[support::SimdPathIndex(path)];
}

TBreakBlockKernel RunBreakBlockKernel() noexcept {
  static const TBreakBlockKernel kernel = BreakBlockKernel(support::RunSimdPath());
  return kernel;
}

std::size_t TLineBreakScanner::Search(std::size_t from) noexcept {
  if (from >= size_) return size_;
  // The whole blocks on the path's build, the bytes after them byte by byte.
  const std::size_t blocks = (size_ - from) / 64;
  TBreakBlock found = blocks > 0 ? kernel_(text_ + from, blocks) : TBreakBlock{0, 0};
  blockStart_ = from + 64 * found.block;
  // A zero mask means no whole block had a break, so under 64 bytes remain: with 130 left, two
  // blocks are scanned and the last 2 bytes masked here.
  if (found.mask == 0) found.mask = PortableMask(text_ + blockStart_, size_ - blockStart_);
  blockEnd_ = blockStart_ + 64;
  mask_ = found.mask;
  // __builtin_ctzll is undefined for 0, so this test must come first.
  if (mask_ == 0) return size_;
  return blockStart_ + static_cast<std::size_t>(__builtin_ctzll(mask_));
}

}  // namespace io
