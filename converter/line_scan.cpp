/*
 * Turns text into line records by running one shared scan template over 64-byte blocks, with the
 * block test supplied as a type. Such a type has a static Masks that marks carriage returns, line
 * feeds and candidate byte pairs as bits. ScanLines is the way in, and forwards to the scan that
 * RunKernels selected.
 */
#include "converter/line_scan.h"

#include "converter/line_scan_kernel.h"
#include "converter/simd_paths.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace converter {

namespace {

struct TPortable {
  static scan::TBlockMasks Masks(const char* p) noexcept {
    return scan::PortableMasks<TPortable>(p, 64, true);
  }
};

#if defined(__SSE2__)
// Sixteen bytes at a time: each byte compared with the first bytes of the
// pairs, the byte after it with their second bytes.
struct TSse2 {
  // Bit n of each mask stands for p[n]. The second load starts one byte later, so 65 bytes from p
  // must be readable; in return a pair that begins at p[63] is still seen.
  static scan::TBlockMasks Masks(const char* p) noexcept {
    scan::TBlockMasks m{0, 0, 0};
    const auto same = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    for (int k = 0; k < 4; ++k) {
      const char* q = p + 16 * k;
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      const __m128i beforeE =
          _mm_or_si128(_mm_or_si128(same(b0, 'S'), same(b0, 'R')), same(b0, 'f'));
      const __m128i beforeA = _mm_or_si128(same(b0, 'P'), same(b0, 'H'));
      const __m128i pairs =
          _mm_or_si128(_mm_or_si128(_mm_and_si128(same(b0, ' '), same(b1, '\'')),
                                    _mm_and_si128(beforeE, same(b1, 'e'))),
                       _mm_or_si128(_mm_and_si128(beforeA, same(b1, 'a')),
                                    _mm_or_si128(_mm_and_si128(same(b0, 'E'), same(b1, 'n')),
                                                 _mm_and_si128(same(b0, 'A'), same(b1, 'd')))));
      // Widened to 64 bits before the shift, which reaches 48. A pair at p[20] is bit 4 of the
      // group k = 1 and lands at bit 4 + 16 = 20.
      const auto bits = [](__m128i v) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
      };
      m.cr |= bits(same(b0, '\r')) << (16 * k);
      m.lf |= bits(same(b0, '\n')) << (16 * k);
      m.pairs |= bits(pairs) << (16 * k);
    }
    return m;
  }
};
#endif

}  // namespace

std::size_t scan::ScanLinesPortable(const char* text, std::size_t size, TLogLine* out) noexcept {
  return scan::ScanLinesWith<TPortable>(text, size, out);
}

#if defined(__SSE2__)
std::size_t scan::ScanLinesSse2(const char* text, std::size_t size, TLogLine* out) noexcept {
  return scan::ScanLinesWith<TSse2>(text, size, out);
}
#endif

std::size_t ScanLines(const char* text, std::size_t size, TLogLine* out) noexcept {
  // Chosen on the first call and kept, so later calls pay only for an indirect call.
  static const auto scanLines = RunKernels().scanLines;
  return scanLines(text, size, out);
}

}  // namespace converter
