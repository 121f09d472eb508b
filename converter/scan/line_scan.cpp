#include "converter/scan/line_scan.h"

#include <utility>

#include "converter/scan/line_scan_kernel.h"
#include "converter/scan/simd_paths.h"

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
// The pairs grouped by their second byte: the SSE2 kernel compares each
// byte with the first bytes of a group and the byte after it with the
// group's second byte once.
struct TPairGroups {
  char second[8];
  char firsts[8][8];
  std::size_t firstCount[8];
  std::size_t count = 0;
};

consteval TPairGroups MakePairGroups() {
  TPairGroups g{};
  for (std::size_t k = 0; k < scan::kPairCount; ++k) {
    std::size_t at = 0;
    while (at < g.count && g.second[at] != scan::kPairs[k].second) ++at;
    if (at == g.count) {
      g.second[g.count] = scan::kPairs[k].second;
      g.firstCount[g.count++] = 0;
    }
    g.firsts[at][g.firstCount[at]++] = scan::kPairs[k].first;
  }
  return g;
}
inline constexpr TPairGroups kPairGroups = MakePairGroups();

// Sixteen bytes at a time: each byte compared with the first bytes of the
// pairs, the byte after it with their second bytes.
struct TSse2 {
  static __m128i Same(__m128i v, char c) noexcept { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }

  // The places where a pair of group g begins.
  template <std::size_t g, std::size_t... k>
  static __m128i GroupPairs(__m128i b0, __m128i b1, std::index_sequence<k...>) noexcept {
    __m128i firsts = _mm_setzero_si128();
    ((firsts = _mm_or_si128(firsts, Same(b0, kPairGroups.firsts[g][k]))), ...);
    return _mm_and_si128(firsts, Same(b1, kPairGroups.second[g]));
  }

  template <std::size_t... g>
  static __m128i Pairs(__m128i b0, __m128i b1, std::index_sequence<g...>) noexcept {
    __m128i pairs = _mm_setzero_si128();
    ((pairs = _mm_or_si128(
          pairs, GroupPairs<g>(b0, b1, std::make_index_sequence<kPairGroups.firstCount[g]>()))),
     ...);
    return pairs;
  }

  static scan::TBlockMasks Masks(const char* p) noexcept {
    scan::TBlockMasks m{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      const char* q = p + 16 * k;
      const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
      const __m128i pairs = Pairs(b0, b1, std::make_index_sequence<kPairGroups.count>());
      const auto bits = [](__m128i v) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)));
      };
      m.cr |= bits(Same(b0, '\r')) << (16 * k);
      m.lf |= bits(Same(b0, '\n')) << (16 * k);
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
  static const auto scanLines = RunKernels().scanLines;
  return scanLines(text, size, out);
}

}  // namespace converter
