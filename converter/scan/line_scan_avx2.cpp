// The scan of line_scan.h with AVX2, 32 bytes at a time. This file alone is
// built for AVX2; it is called only where the processor has it. Its entry is
// declared in simd_paths.h, which is not included here: the standard headers
// that one brings must not be compiled for AVX2, lest the linker keep their
// inline functions from this file for the whole program.
#include <immintrin.h>

#include "converter/scan/line_scan_kernel.h"

namespace converter::scan {
namespace {

struct TAvx2 {
  static __m256i Table(const std::uint8_t (&t)[16]) noexcept {
    const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    return _mm256_broadcastsi128_si256(half);
  }

  static TBlockMasks Masks(const char* p) noexcept {
    const __m256i firstLow = Table(kNibbles.firstLow);
    const __m256i firstHigh = Table(kNibbles.firstHigh);
    const __m256i secondLow = Table(kNibbles.secondLow);
    const __m256i secondHigh = Table(kNibbles.secondHigh);
    const __m256i low4 = _mm256_set1_epi8(15);
    const auto pairsOf = [&](__m256i v, __m256i low, __m256i high) {
      const __m256i lo = _mm256_and_si256(v, low4);
      const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), low4);
      return _mm256_and_si256(_mm256_shuffle_epi8(low, lo), _mm256_shuffle_epi8(high, hi));
    };
    const auto bits = [](__m256i v) {
      return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
    };
    TBlockMasks m{0, 0, 0};
    for (int k = 0; k < 2; ++k) {
      const char* q = p + 32 * k;
      const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
      const __m256i pairs =
          _mm256_and_si256(pairsOf(b0, firstLow, firstHigh), pairsOf(b1, secondLow, secondHigh));
      const __m256i none = _mm256_cmpeq_epi8(pairs, _mm256_setzero_si256());
      m.cr |= bits(_mm256_cmpeq_epi8(b0, _mm256_set1_epi8('\r'))) << (32 * k);
      m.lf |= bits(_mm256_cmpeq_epi8(b0, _mm256_set1_epi8('\n'))) << (32 * k);
      m.pairs |= (~bits(none) & 0xFFFFFFFFu) << (32 * k);
    }
    return m;
  }
};

}  // namespace

std::size_t ScanLinesAvx2(const char* text, std::size_t size, TLogLine* out) noexcept {
  return ScanLinesWith<TAvx2>(text, size, out);
}

}  // namespace converter::scan
