/*
 * Turns 64 bytes into two masks in which bit k stands for p[k], one for delimiters and one for
 * path stops. All 64 bytes are read, so they must be readable even where the text is shorter. Both
 * builds here give the same masks.
 */
#include "converter/transfer_masks.h"

#include "converter/simd_paths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace converter {

TTransferMasks masks::TransferMasksPortable(const char* p) noexcept {
  TTransferMasks m{0, 0};
  for (int k = 0; k < 64; ++k) {
    const char c = p[k];
    // The one is widened before the shift, as k goes past an int's width.
    if (c == ' ' || c == '\'' || c == '(' || c == ')') m.delims |= std::uint64_t{1} << k;
    if (c == '\\' || c == ':' || c == '\0') m.stops |= std::uint64_t{1} << k;
  }
  return m;
}

#if defined(__SSE2__)
TTransferMasks masks::TransferMasksSse2(const char* p) noexcept {
  TTransferMasks m{0, 0};
  const auto same = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i d = _mm_or_si128(_mm_or_si128(same(v, ' '), same(v, '\'')),
                                   _mm_or_si128(same(v, '('), same(v, ')')));
    const __m128i s = _mm_or_si128(_mm_or_si128(same(v, '\\'), same(v, ':')), same(v, '\0'));
    // Each block yields 16 bits: a blank at p[35] is bit 3 of block 2 and lands at 32 + 3.
    m.delims |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(d)))
                << (16 * k);
    m.stops |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(s)))
               << (16 * k);
  }
  return m;
}
#endif

TTransferMasks TransferMasks(const char* p) noexcept {
  // Chosen on the first call and kept for later ones.
  static const auto transferMasks = RunKernels().transferMasks;
  return transferMasks(p);
}

}  // namespace converter
