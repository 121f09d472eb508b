/*
 * Judges from a file's size and the flags of its first records whether it can be a binary log; the
 * by-name check reads the head and leaves the verdict to the other.
 */
#include "record/looks_like_binary_log.h"

#include "platform/errors.h"
#include "platform/platform.h"
#include "record/hist_rec.h"
#include "record/hist_rec_bounds.h"

namespace record {

bool LooksLikeBinaryLog(std::int64_t size, std::string_view head) noexcept {
  if (size % static_cast<std::int64_t>(kHistRecSize) != 0) return false;
  // Only whole records are decoded: a head of 60 bytes is tested at 0 and 28, and its last 4 bytes
  // are passed over.
  for (std::size_t at = 0; at + kHistRecSize <= head.size(); at += kHistRecSize) {
    const auto* image = reinterpret_cast<const unsigned char*>(head.data() + at);
    if ((DecodeHistRec(image).Flags & ~kAllFlags) != 0) return false;
  }
  return true;
}

bool PlainFileLooksLikeBinaryLog(const std::string& name, std::int64_t size) {
  std::string head;
  try {
    head = platform::ReadFileHead(name, kRecordsLookedAt * kHistRecSize);
  } catch (const platform::EOSError&) {
    return true;
  }
  return LooksLikeBinaryLog(size, head);
}

std::string NotABinaryLogOutputMessage(const std::string& name) {
  return "The output file is not a binary log: " + name;
}

}  // namespace record
