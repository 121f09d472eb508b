// AVX2's vectors of 32 bytes, as the kernels written once for every
// instruction set use them (simd_sse2.h). Included only by the AVX2 kernel
// files, which alone are built for AVX2 and are called only where the
// processor has it (simd_path.h).
#pragma once

#if !defined(__AVX2__)
#error "an AVX2 kernel file is built for AVX2"
#endif

#include <immintrin.h>

#include <cstdint>

namespace support::simd {

struct TAvx2 {
  using TVector = __m256i;
  static constexpr int kBytes = 32;

  static TVector Load(const char* p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static TVector Splat(char c) noexcept { return _mm256_set1_epi8(c); }
  static TVector Zero() noexcept { return _mm256_setzero_si256(); }
  // 0xFF where the bytes are the same, 0 elsewhere.
  static TVector Equal(TVector a, TVector b) noexcept { return _mm256_cmpeq_epi8(a, b); }
  static TVector Or(TVector a, TVector b) noexcept { return _mm256_or_si256(a, b); }
  static TVector And(TVector a, TVector b) noexcept { return _mm256_and_si256(a, b); }
  // Each byte's low and high four bits, as a byte.
  static TVector LowNibbles(TVector v) noexcept {
    return _mm256_and_si256(v, _mm256_set1_epi8(15));
  }
  static TVector HighNibbles(TVector v) noexcept {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(15));
  }
  // A table of 16 bytes in each half of a vector, and each byte of `index`
  // (0 to 15) looked up in its half's.
  static TVector Table(const std::uint8_t (&t)[16]) noexcept {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
  }
  static TVector Lookup(TVector table, TVector index) noexcept {
    return _mm256_shuffle_epi8(table, index);
  }
  // The top bit of each byte, byte k as bit k.
  static std::uint64_t Bits(TVector v) noexcept {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
  }
};

}  // namespace support::simd
