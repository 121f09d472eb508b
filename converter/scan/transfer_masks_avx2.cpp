// The masks of transfer_masks.h with AVX2, 32 bytes at a time. This file
// alone is built for AVX2; it is called only where the processor has it.
// Its entry is declared in simd_paths.h, which is not included here: the standard headers
// that one brings must not be compiled for AVX2, lest the linker keep their
// inline functions from this file for the whole program.
#include <immintrin.h>

#include <utility>

#include "converter/scan/transfer_masks.h"

namespace converter::masks {
namespace {

// The places of v that hold a byte of the set.
template <const TMaskBytes& set, std::size_t... k>
__m256i AnyOf(__m256i v, std::index_sequence<k...>) noexcept {
  __m256i any = _mm256_setzero_si256();
  ((any = _mm256_or_si256(any, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(set.bytes[k])))), ...);
  return any;
}

template <const TMaskBytes& set>
std::uint64_t Places(__m256i v) noexcept {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
      _mm256_movemask_epi8(AnyOf<set>(v, std::make_index_sequence<set.count>()))));
}

}  // namespace

TTransferMasks TransferMasksAvx2(const char* p) noexcept {
  TTransferMasks m{0, 0};
  for (int k = 0; k < 2; ++k) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
    m.delims |= Places<kDelimBytes>(v) << (32 * k);
    m.stops |= Places<kStopBytes>(v) << (32 * k);
  }
  return m;
}

}  // namespace converter::masks
