// The scan of line_scan.h with AVX-512 (byte and word instructions), a whole
// 64-byte block at a time. This file alone is built for it; it is called
// only where the processor and the system have it.
#include <immintrin.h>

#include "converter/line_scan_kernel.h"

namespace converter::scan {
namespace {

// The nibble tables four times over, one for each 16-byte lane.
struct TWideTable {
  std::uint8_t bytes[64];
};
constexpr TWideTable Wide(const std::uint8_t (&t)[16]) {
  TWideTable w{};
  for (int i = 0; i < 64; ++i) w.bytes[i] = t[i % 16];
  return w;
}
constexpr TWideTable kFirstLow = Wide(kNibbles.firstLow);
constexpr TWideTable kFirstHigh = Wide(kNibbles.firstHigh);
constexpr TWideTable kSecondLow = Wide(kNibbles.secondLow);
constexpr TWideTable kSecondHigh = Wide(kNibbles.secondHigh);

struct TAvx512 {
  static __m512i Table(const TWideTable& t) noexcept { return _mm512_loadu_si512(t.bytes); }

  static TBlockMasks Masks(const char* p) noexcept {
    const __m512i low4 = _mm512_set1_epi8(15);
    const auto pairsOf = [&](__m512i v, const TWideTable& low, const TWideTable& high) {
      const __m512i lo = _mm512_and_si512(v, low4);
      const __m512i hi = _mm512_and_si512(_mm512_srli_epi16(v, 4), low4);
      return _mm512_and_si512(_mm512_shuffle_epi8(Table(low), lo),
                              _mm512_shuffle_epi8(Table(high), hi));
    };
    const __m512i b0 = _mm512_loadu_si512(p);
    const __m512i b1 = _mm512_loadu_si512(p + 1);
    TBlockMasks m;
    m.pairs = _mm512_test_epi8_mask(pairsOf(b0, kFirstLow, kFirstHigh),
                                    pairsOf(b1, kSecondLow, kSecondHigh));
    m.cr = _mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8('\r'));
    m.lf = _mm512_cmpeq_epi8_mask(b0, _mm512_set1_epi8('\n'));
    return m;
  }
};

}  // namespace

std::size_t ScanLinesAvx512(const char* text, std::size_t size, TLogLine* out) noexcept {
  return ScanLinesWith<TAvx512>(text, size, out);
}

}  // namespace converter::scan
