// The portable build of the transfer masks: byte by byte.
#include "converter/scan/transfer_masks.h"

namespace converter {

namespace {

bool IsOneOf(char c, const TMaskBytes& set) noexcept {
  for (std::size_t k = 0; k < set.count; ++k) {
    if (c == set.bytes[k]) return true;
  }
  return false;
}

}  // namespace

TTransferMasks masks::TransferMasksPortable(const char* p) noexcept {
  TTransferMasks m{0, 0};
  for (int k = 0; k < 64; ++k) {
    if (IsOneOf(p[k], kDelimBytes)) m.delims |= std::uint64_t{1} << k;
    if (IsOneOf(p[k], kStopBytes)) m.stops |= std::uint64_t{1} << k;
  }
  return m;
}

}  // namespace converter
