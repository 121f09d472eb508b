// The bit masks a transfer text is split by (transfer_text.h): for 64 bytes,
// a bit for every delimiter (blank, apostrophe, parentheses) and a bit for
// every path stop (backslash, colon, NUL), the bytes of the texts' table
// (session_texts.h). Made on the run's path (simd_paths.h).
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

// The masks of the 64 bytes at p.
TTransferMasks TransferMasks(const char* p) noexcept;

}  // namespace converter
