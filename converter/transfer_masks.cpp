#include "converter/transfer_masks.h"

#include "converter/vector_sets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace converter {
namespace masks {
#if defined(KELVO_SCAN_AVX2)
// Built in transfer_masks_avx2.cpp and transfer_masks_avx512.cpp.
TTransferMasks TransferMasksAvx2(const char* p) noexcept;
TTransferMasks TransferMasksAvx512(const char* p) noexcept;
#endif
}  // namespace masks

namespace {

TTransferMasks PortableMasks(const char* p) noexcept {
  TTransferMasks m{0, 0};
  for (int k = 0; k < 64; ++k) {
    const char c = p[k];
    if (c == ' ' || c == '\'' || c == '(' || c == ')') m.delims |= std::uint64_t{1} << k;
    if (c == '\\' || c == ':' || c == '\0') m.stops |= std::uint64_t{1} << k;
  }
  return m;
}

#if defined(__SSE2__)
TTransferMasks Sse2Masks(const char* p) noexcept {
  TTransferMasks m{0, 0};
  const auto same = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const __m128i d = _mm_or_si128(_mm_or_si128(same(v, ' '), same(v, '\'')),
                                   _mm_or_si128(same(v, '('), same(v, ')')));
    const __m128i s = _mm_or_si128(_mm_or_si128(same(v, '\\'), same(v, ':')), same(v, '\0'));
    m.delims |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(d)))
                << (16 * k);
    m.stops |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(s)))
               << (16 * k);
  }
  return m;
}
#endif

using TMasks = TTransferMasks (*)(const char*) noexcept;

// The masks built for the set, or null when there is none.
TMasks MasksFor(TVectorSet set) noexcept {
  switch (set) {
    case TVectorSet::Portable:
      return PortableMasks;
    case TVectorSet::Sse2:
#if defined(__SSE2__)
      return Sse2Masks;
#else
      return nullptr;
#endif
    case TVectorSet::Avx2:
#if defined(KELVO_SCAN_AVX2)
      return masks::TransferMasksAvx2;
#else
      return nullptr;
#endif
    case TVectorSet::Avx512:
#if defined(KELVO_SCAN_AVX2)
      return masks::TransferMasksAvx512;
#else
      return nullptr;
#endif
  }
  return nullptr;
}

}  // namespace

TTransferMasks TransferMasks(const char* p) noexcept {
  static const TMasks best = MasksFor(WidestVectorSet());
  return best(p);
}

bool TransferMasksWith(int kind, const char* p, TTransferMasks& m) noexcept {
  if (kind < 0 || kind > 3) return false;
  const auto set = static_cast<TVectorSet>(kind);
  const TMasks masks = MasksFor(set);
  if (masks == nullptr || !HasVectorSet(set)) return false;
  m = masks(p);
  return true;
}

}  // namespace converter
