// SSE2's vectors of 16 bytes, as the kernels written once for every
// instruction set use them: a kernel takes the instruction set as a type
// (TSse2 here, TAvx2 in simd_avx2.h) and is compiled once for each in a file
// of its own. Included only by the SSE2 kernel files: code built for one
// instruction set must never stand in for another's.
#pragma once

#if !defined(__SSE2__)
#error "an SSE2 kernel file is built only where the target has SSE2"
#endif

#include <emmintrin.h>

#include <cstdint>

namespace support::simd {

struct TSse2 {
  using TVector = __m128i;
  static constexpr int kBytes = 16;

  static TVector Load(const char* p) noexcept {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  static TVector Splat(char c) noexcept { return _mm_set1_epi8(c); }
  static TVector Zero() noexcept { return _mm_setzero_si128(); }
  // 0xFF where the bytes are the same, 0 elsewhere.
  static TVector Equal(TVector a, TVector b) noexcept { return _mm_cmpeq_epi8(a, b); }
  static TVector Or(TVector a, TVector b) noexcept { return _mm_or_si128(a, b); }
  static TVector And(TVector a, TVector b) noexcept { return _mm_and_si128(a, b); }
  // The top bit of each byte, byte k as bit k.
  static std::uint64_t Bits(TVector v) noexcept {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
  }
};

}  // namespace support::simd
