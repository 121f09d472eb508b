// The scan of line_scan.h with AVX2, 32 bytes at a time: each byte looked up
// by its halves in the tables of the pairs' bytes. This file alone is built
// for AVX2; it is called only where the processor has it. Its entry is
// declared in line_scan.h; simd_paths.h is not included here: the standard
// headers that one brings must not be compiled for AVX2, lest the linker
// keep their inline functions from this file for the whole program.
#include "converter/scan/line_scan_kernel.h"
#include "support/simd_avx2.h"

namespace converter::scan {
namespace {

struct TAvx2 {
  using V = support::simd::TAvx2;
  using TVector = V::TVector;

  static TBlockMasks Masks(const char* p) noexcept {
    const TVector firstLow = V::Table(kNibbles.firstLow);
    const TVector firstHigh = V::Table(kNibbles.firstHigh);
    const TVector secondLow = V::Table(kNibbles.secondLow);
    const TVector secondHigh = V::Table(kNibbles.secondHigh);
    const auto pairsOf = [&](TVector v, TVector low, TVector high) {
      return V::And(V::Lookup(low, V::LowNibbles(v)), V::Lookup(high, V::HighNibbles(v)));
    };
    TBlockMasks m{0, 0, 0};
    for (int k = 0; k < 2; ++k) {
      const char* q = p + 32 * k;
      const TVector b0 = V::Load(q);
      const TVector b1 = V::Load(q + 1);
      const TVector pairs =
          V::And(pairsOf(b0, firstLow, firstHigh), pairsOf(b1, secondLow, secondHigh));
      const TVector none = V::Equal(pairs, V::Zero());
      m.cr |= V::Bits(V::Equal(b0, V::Splat('\r'))) << (32 * k);
      m.lf |= V::Bits(V::Equal(b0, V::Splat('\n'))) << (32 * k);
      m.pairs |= (~V::Bits(none) & 0xFFFFFFFFu) << (32 * k);
    }
    return m;
  }
};

}  // namespace

std::size_t ScanLinesAvx2(const char* text, std::size_t size, TLogLine* out) noexcept {
  return ScanLinesWith<TAvx2>(text, size, out);
}

}  // namespace converter::scan
