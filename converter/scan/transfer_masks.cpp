#include "converter/scan/transfer_masks.h"

#include <utility>

#include "converter/scan/simd_paths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace converter {

namespace {

bool IsOneOf(char c, const TMaskBytes& set) noexcept {
  for (std::size_t k = 0; k < set.count; ++k) {
    if (c == set.bytes[k]) return true;
  }
  return false;
}

}  // namespace

TTransferMasks masks::TransferMasksPortable(const char* p) noexcept {
  TTransferMasks m{0, 0};
  for (int k = 0; k < 64; ++k) {
    if (IsOneOf(p[k], kDelimBytes)) m.delims |= std::uint64_t{1} << k;
    if (IsOneOf(p[k], kStopBytes)) m.stops |= std::uint64_t{1} << k;
  }
  return m;
}

#if defined(__SSE2__)
namespace {

// The places of v that hold a byte of the set.
template <const TMaskBytes& set, std::size_t... k>
__m128i AnyOf(__m128i v, std::index_sequence<k...>) noexcept {
  __m128i any = _mm_setzero_si128();
  ((any = _mm_or_si128(any, _mm_cmpeq_epi8(v, _mm_set1_epi8(set.bytes[k])))), ...);
  return any;
}

template <const TMaskBytes& set>
std::uint64_t Places(__m128i v) noexcept {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
      _mm_movemask_epi8(AnyOf<set>(v, std::make_index_sequence<set.count>()))));
}

}  // namespace

TTransferMasks masks::TransferMasksSse2(const char* p) noexcept {
  TTransferMasks m{0, 0};
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    m.delims |= Places<kDelimBytes>(v) << (16 * k);
    m.stops |= Places<kStopBytes>(v) << (16 * k);
  }
  return m;
}
#endif

TTransferMasks TransferMasks(const char* p) noexcept {
  static const auto transferMasks = RunKernels().transferMasks;
  return transferMasks(p);
}

}  // namespace converter
