#include "converter/run/output_refusals.h"

#include <cstdint>

#include "mstring/log_paths.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "record/hist_rec.h"

namespace converter {

namespace {

constexpr std::uint16_t kAllFlags = hfIncoming | hfOutgoing | hfCompleted | hfPasswordProtected;

}  // namespace

bool LooksLikeBinaryLog(std::int64_t size, std::string_view head) noexcept {
  if (size % static_cast<std::int64_t>(kHistRecSize) != 0) return false;
  for (std::size_t at = 0; at + kHistRecSize <= head.size(); at += kHistRecSize) {
    const auto* image = reinterpret_cast<const unsigned char*>(head.data() + at);
    if ((DecodeHistRec(image).Flags & ~kAllFlags) != 0) return false;
  }
  return true;
}

std::string OutputRefusal(const std::string& pattern, const std::string& directory,
                          const std::string& output) {
  for (platform::DirSearch logs(pattern); logs.Found(); logs.Next()) {
    if (platform::IsSameFile(mstring::LogPath(directory, logs.Name()), output)) {
      return "The output file is one of the logs: " + logs.Name();
    }
  }
  const platform::FileFacts facts = platform::FactsOfFile(output);
  switch (facts.Kind) {
    case platform::FileKind::Missing:
    case platform::FileKind::CharDevice:
      return {};
    case platform::FileKind::Other:
      // A FIFO, a socket or a directory: what a binary log cannot be written
      // to, and a FIFO would swallow the records or wait for ever.
      return platform::InOutErrorMessage(platform::EInOutError::kAccessDenied);
    case platform::FileKind::Regular:
      break;
  }
  std::string head;
  try {
    head = platform::ReadFileHead(output, kRecordsLookedAt * kHistRecSize);
  } catch (const platform::EOSError&) {
    // A file that cannot be read is not judged; writing it decides.
    return {};
  }
  if (!LooksLikeBinaryLog(facts.Size, head)) {
    return "The output file is not a binary log: " + output;
  }
  return {};
}

}  // namespace converter
