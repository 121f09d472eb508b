// The bit masks a transfer text is split by (transfer_text.h): for 64 bytes,
// a bit for every delimiter (blank, apostrophe, parentheses) and a bit for
// every path stop (backslash, colon, NUL). Made with the widest vector
// instructions the processor has.
#pragma once

#include <cstdint>

namespace converter {

struct TTransferMasks {
  std::uint64_t delims;
  std::uint64_t stops;
};

// The masks of the 64 bytes at p.
TTransferMasks TransferMasks(const char* p) noexcept;

// The same through one build, for tests that compare them: 0 byte by byte,
// 1 SSE2, 2 AVX2, 3 AVX-512. False when the processor or the build does not
// have that one.
bool TransferMasksWith(int kind, const char* p, TTransferMasks& masks) noexcept;

}  // namespace converter
