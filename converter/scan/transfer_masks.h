// The bit masks a transfer text is split by (transfer_text.h): for 64 bytes,
// a bit for every delimiter (blank, apostrophe, parentheses) and a bit for
// every path stop (backslash, colon, NUL), the bytes of the texts' table
// (session_texts.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "converter/texts/session_texts.h"

namespace converter {

// A set of bytes as the kernels compare them: plain bytes.
struct TMaskBytes {
  char bytes[8];
  std::size_t count;
};

consteval TMaskBytes MaskBytes(std::string_view set) {
  if (set.size() > 8) throw "more bytes than a mask set holds";
  TMaskBytes m{};
  for (const char c : set) m.bytes[m.count++] = c;
  return m;
}

inline constexpr TMaskBytes kDelimBytes = MaskBytes(texts::kTransferDelims);
inline constexpr TMaskBytes kStopBytes = MaskBytes(texts::kPathStops);

struct TTransferMasks {
  std::uint64_t delims;
  std::uint64_t stops;
};

// The masks of the 64 bytes at p, made on the run's path with the build that
// simd_paths.cpp's table holds for it.
TTransferMasks TransferMasks(const char* p) noexcept;

// The builds of the masks, one per path (support/simd_path.h):
// transfer_masks.cpp, and those of transfer_masks_kernel.h in
// transfer_masks_sse2.cpp, transfer_masks_avx2.cpp and
// transfer_masks_neon.cpp. Each but the portable one exists only where the
// build has its path.
namespace masks {
TTransferMasks TransferMasksPortable(const char* p) noexcept;
TTransferMasks TransferMasksSse2(const char* p) noexcept;
TTransferMasks TransferMasksAvx2(const char* p) noexcept;
TTransferMasks TransferMasksNeon(const char* p) noexcept;
}  // namespace masks

}  // namespace converter
