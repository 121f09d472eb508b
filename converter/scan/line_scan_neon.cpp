// The scan of line_scan.h with NEON, a whole block at a time
// (support/simd_neon.h): each byte looked up by its halves in the tables of
// the pairs' bytes, as the AVX2 scan does. This file alone is built for
// NEON, which 32-bit ARM processors may lack; it is called only where the
// processor has it. Its entry is declared in line_scan.h; simd_paths.h is
// not included here: the standard headers that one brings must not be
// compiled for NEON, lest the linker keep their inline functions from this
// file for the whole program.
#include "converter/scan/line_scan_kernel.h"
#include "support/simd_neon.h"

namespace converter::scan {
namespace {

struct TNeonBlocks {
  using V = support::simd::TNeon;
  using TVector = V::TVector;

  static TBlockMasks Masks(const char* p) noexcept {
    const V::TTable firstLow = V::Table(kNibbles.firstLow);
    const V::TTable firstHigh = V::Table(kNibbles.firstHigh);
    const V::TTable secondLow = V::Table(kNibbles.secondLow);
    const V::TTable secondHigh = V::Table(kNibbles.secondHigh);
    const auto pairsOf = [&](TVector v, V::TTable low, V::TTable high) {
      return V::And(V::Lookup(low, V::LowNibbles(v)), V::Lookup(high, V::HighNibbles(v)));
    };
    const TVector b0 = V::Load(p);
    const TVector b1 = V::Load(p + 1);
    const TVector pairs =
        V::And(pairsOf(b0, firstLow, firstHigh), pairsOf(b1, secondLow, secondHigh));
    return {V::Bits(V::Equal(b0, V::Splat('\r'))), V::Bits(V::Equal(b0, V::Splat('\n'))),
            ~V::Bits(V::Equal(pairs, V::Zero()))};
  }
};

}  // namespace

std::size_t ScanLinesNeon(const char* text, std::size_t size, TLogLine* out) noexcept {
  return ScanLinesWith<TNeonBlocks>(text, size, out);
}

}  // namespace converter::scan
