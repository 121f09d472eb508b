// The masks of transfer_masks.h with AVX2, 32 bytes at a time. This file
// alone is built for AVX2; it is called only where the processor has it. Its entry is
// declared in simd_paths.h, which is not included here: the standard headers
// that one brings must not be compiled for AVX2, lest the linker keep their
// inline functions from this file for the whole program.
#include <immintrin.h>

#include "converter/transfer_masks.h"

namespace converter::masks {

TTransferMasks TransferMasksAvx2(const char* p) noexcept {
  const auto same = [](__m256i v, char c) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)); };
  const auto bits = [](__m256i v) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
  };
  TTransferMasks m{0, 0};
  for (int k = 0; k < 2; ++k) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
    const __m256i d = _mm256_or_si256(_mm256_or_si256(same(v, ' '), same(v, '\'')),
                                      _mm256_or_si256(same(v, '('), same(v, ')')));
    const __m256i s = _mm256_or_si256(_mm256_or_si256(same(v, '\\'), same(v, ':')), same(v, '\0'));
    m.delims |= bits(d) << (32 * k);
    m.stops |= bits(s) << (32 * k);
  }
  return m;
}

}  // namespace converter::masks
