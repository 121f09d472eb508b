#include "converter/line_scan.h"

#include "converter/line_scan_kernel.h"
#include "converter/vector_sets.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace converter {
namespace scan {
#if defined(KELVO_SCAN_AVX2)
// Built in line_scan_avx2.cpp and line_scan_avx512.cpp, for processors that
// have AVX2, or AVX-512 with its byte and word instructions.
std::size_t ScanLinesAvx2(const char* text, std::size_t size, TLogLine* out) noexcept;
std::size_t ScanLinesAvx512(const char* text, std::size_t size, TLogLine* out) noexcept;
#endif
}  // namespace scan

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

using TScan = std::size_t (*)(const char*, std::size_t, TLogLine*) noexcept;

// The scan built for the set, or null when there is none.
TScan ScanFor(TVectorSet set) noexcept {
  switch (set) {
    case TVectorSet::Portable:
      return scan::ScanLinesWith<TPortable>;
    case TVectorSet::Sse2:
#if defined(__SSE2__)
      return scan::ScanLinesWith<TSse2>;
#else
      return nullptr;
#endif
    case TVectorSet::Avx2:
#if defined(KELVO_SCAN_AVX2)
      return scan::ScanLinesAvx2;
#else
      return nullptr;
#endif
    case TVectorSet::Avx512:
#if defined(KELVO_SCAN_AVX2)
      return scan::ScanLinesAvx512;
#else
      return nullptr;
#endif
  }
  return nullptr;
}

}  // namespace

std::size_t ScanLines(const char* text, std::size_t size, TLogLine* out) noexcept {
  static const TScan best = ScanFor(WidestVectorSet());
  return best(text, size, out);
}

bool ScanLinesWith(int kind, const char* text, std::size_t size, TLogLine* out,
                   std::size_t& lines) noexcept {
  if (kind < 0 || kind > 3) return false;
  const auto set = static_cast<TVectorSet>(kind);
  const TScan scan = ScanFor(set);
  if (scan == nullptr || !HasVectorSet(set)) return false;
  lines = scan(text, size, out);
  return true;
}

}  // namespace converter
