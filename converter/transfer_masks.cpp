#include "converter/transfer_masks.h"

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

TMasks BestMasks() noexcept {
#if defined(KELVO_SCAN_AVX2)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) return masks::TransferMasksAvx512;
  if (__builtin_cpu_supports("avx2")) return masks::TransferMasksAvx2;
#endif
#if defined(__SSE2__)
  return Sse2Masks;
#else
  return PortableMasks;
#endif
}

}  // namespace

TTransferMasks TransferMasks(const char* p) noexcept {
  static const TMasks best = BestMasks();
  return best(p);
}

bool TransferMasksWith(int kind, const char* p, TTransferMasks& m) noexcept {
  switch (kind) {
    case 0:
      m = PortableMasks(p);
      return true;
#if defined(__SSE2__)
    case 1:
      m = Sse2Masks(p);
      return true;
#endif
#if defined(KELVO_SCAN_AVX2)
    case 2:
      __builtin_cpu_init();
      if (!__builtin_cpu_supports("avx2")) return false;
      m = masks::TransferMasksAvx2(p);
      return true;
    case 3:
      __builtin_cpu_init();
      if (!__builtin_cpu_supports("avx512bw")) return false;
      m = masks::TransferMasksAvx512(p);
      return true;
#endif
    default:
      return false;
  }
}

}  // namespace converter
