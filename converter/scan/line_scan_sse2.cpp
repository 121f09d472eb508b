// The line scan of line_scan.h with SSE2, sixteen bytes at a time.
#include "support/simd_path.h"

#if defined(KELVO_SIMD_SSE2)
#include <utility>

#include "converter/scan/line_scan_kernel.h"
#include "support/simd_sse2.h"

namespace converter {

namespace {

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
  using V = support::simd::TSse2;
  using TVector = V::TVector;

  static TVector Same(TVector v, char c) noexcept { return V::Equal(v, V::Splat(c)); }

  // The places where a pair of group g begins.
  template <std::size_t g, std::size_t... k>
  static TVector GroupPairs(TVector b0, TVector b1, std::index_sequence<k...>) noexcept {
    TVector firsts = V::Zero();
    ((firsts = V::Or(firsts, Same(b0, kPairGroups.firsts[g][k]))), ...);
    return V::And(firsts, Same(b1, kPairGroups.second[g]));
  }

  template <std::size_t... g>
  static TVector Pairs(TVector b0, TVector b1, std::index_sequence<g...>) noexcept {
    TVector pairs = V::Zero();
    ((pairs = V::Or(pairs,
                    GroupPairs<g>(b0, b1, std::make_index_sequence<kPairGroups.firstCount[g]>()))),
     ...);
    return pairs;
  }

  static scan::TBlockMasks Masks(const char* p) noexcept {
    scan::TBlockMasks m{0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      const char* q = p + 16 * k;
      const TVector b0 = V::Load(q);
      const TVector b1 = V::Load(q + 1);
      const TVector pairs = Pairs(b0, b1, std::make_index_sequence<kPairGroups.count>());
      m.cr |= V::Bits(Same(b0, '\r')) << (16 * k);
      m.lf |= V::Bits(Same(b0, '\n')) << (16 * k);
      m.pairs |= V::Bits(pairs) << (16 * k);
    }
    return m;
  }
};
}  // namespace

std::size_t scan::ScanLinesSse2(const char* text, std::size_t size, TLogLine* out) noexcept {
  return scan::ScanLinesWith<TSse2>(text, size, out);
}

}  // namespace converter
#endif
