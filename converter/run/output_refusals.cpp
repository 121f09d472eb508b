#include "converter/run/output_refusals.h"

#include "io/log_paths.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "record/looks_like_binary_log.h"

namespace converter {

std::string OutputRefusal(const std::string& pattern, const std::string& directory,
                          const std::string& output) {
  for (platform::DirSearch logs(pattern); logs.Found(); logs.Next()) {
    if (platform::IsSameFile(io::LogPath(directory, logs.Name()), output)) {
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
  if (!record::PlainFileLooksLikeBinaryLog(output, facts.Size))
    return record::NotABinaryLogOutputMessage(output);
  return {};
}

}  // namespace converter
