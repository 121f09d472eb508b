// The bit masks a transfer text is split by (transfer_text.h): for 64 bytes,
// a bit for every delimiter (blank, apostrophe, parentheses) and a bit for
// every path stop (backslash, colon, NUL). Made on the run's path
// (simd_paths.h).
#pragma once

#include <cstdint>

namespace converter {

struct TTransferMasks {
  std::uint64_t delims;
  std::uint64_t stops;
};

// The masks of the 64 bytes at p.
TTransferMasks TransferMasks(const char* p) noexcept;

}  // namespace converter
