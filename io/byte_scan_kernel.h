// The block scan of byte_scan.h, written once for every instruction set.
//
// A build takes the instruction set as a type (support/simd_sse2.h,
// support/simd_avx2.h, support/simd_neon.h) and is compiled in a file of its
// own, built for that set: byte_scan_sse2.cpp, byte_scan_avx2.cpp,
// byte_scan_neon.cpp. The portable build and the
// table of builds are in byte_scan.cpp. This header brings no standard
// header with inline functions: whatever a file built for AVX2 compiles must
// not stand in for another file's code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace io {

// A 64-byte block of a text and its mask: bit k set when byte k is CR (13)
// or LF (10).
struct TBreakBlock {
  std::size_t block;  // counted in blocks from where the scan began
  std::uint64_t mask;
};

// A build of the block scan: the first of the `blocks` whole blocks at p
// that holds a CR or an LF, and its mask; {blocks, 0} when none does.
using TBreakBlockKernel = TBreakBlock (*)(const char* p, std::size_t blocks) noexcept;

// The builds, one per path (support/simd_path.h); each but the portable one
// exists only where the build has its path.
namespace breaks {
TBreakBlock FirstBreakBlockPortable(const char* p, std::size_t blocks) noexcept;
TBreakBlock FirstBreakBlockSse2(const char* p, std::size_t blocks) noexcept;
TBreakBlock FirstBreakBlockAvx2(const char* p, std::size_t blocks) noexcept;
TBreakBlock FirstBreakBlockNeon(const char* p, std::size_t blocks) noexcept;

// The mask of the 64 bytes at p, a vector of Vec::kBytes at a time.
template <class Vec>
std::uint64_t BreakMaskWith(const char* p) noexcept {
  const typename Vec::TVector cr = Vec::Splat('\r');
  const typename Vec::TVector lf = Vec::Splat('\n');
  std::uint64_t mask = 0;
  for (int k = 0; k < 64; k += Vec::kBytes) {
    const typename Vec::TVector v = Vec::Load(p + k);
    mask |= Vec::Bits(Vec::Or(Vec::Equal(v, cr), Vec::Equal(v, lf))) << k;
  }
  return mask;
}

template <class Vec>
TBreakBlock FirstBreakBlockWith(const char* p, std::size_t blocks) noexcept {
  for (std::size_t k = 0; k < blocks; ++k) {
    const std::uint64_t mask = BreakMaskWith<Vec>(p + 64 * k);
    if (mask != 0) return {k, mask};
  }
  return {blocks, 0};
}
}  // namespace breaks

}  // namespace io
