// The masks of transfer_masks.h, written once for every instruction set.
//
// A build takes the instruction set as a type (support/simd_sse2.h,
// support/simd_avx2.h, support/simd_neon.h) and is compiled in a file of its
// own, built for that set: transfer_masks_sse2.cpp, transfer_masks_avx2.cpp,
// transfer_masks_neon.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "converter/scan/transfer_masks.h"

namespace converter::masks {

// The places of v that hold a byte of the set.
template <class Vec, const TMaskBytes& set, std::size_t... k>
typename Vec::TVector AnyOf(typename Vec::TVector v, std::index_sequence<k...>) noexcept {
  typename Vec::TVector any = Vec::Zero();
  ((any = Vec::Or(any, Vec::Equal(v, Vec::Splat(set.bytes[k])))), ...);
  return any;
}

template <class Vec, const TMaskBytes& set>
std::uint64_t Places(typename Vec::TVector v) noexcept {
  return Vec::Bits(AnyOf<Vec, set>(v, std::make_index_sequence<set.count>()));
}

// The masks of the 64 bytes at p, a vector of Vec::kBytes at a time.
template <class Vec>
TTransferMasks TransferMasksWith(const char* p) noexcept {
  TTransferMasks m{0, 0};
  for (int k = 0; k < 64; k += Vec::kBytes) {
    const typename Vec::TVector v = Vec::Load(p + k);
    m.delims |= Places<Vec, kDelimBytes>(v) << k;
    m.stops |= Places<Vec, kStopBytes>(v) << k;
  }
  return m;
}

}  // namespace converter::masks
