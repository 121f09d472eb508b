/*
 * Turns error codes into the texts the exceptions carry: an EOSError takes the system's text
 * unless given one, while input/output codes go through a fixed table.
 */
#include "platform/errors.h"

#include "platform/platform.h"

namespace platform {

std::string OsErrorMessage(int code, const std::string& systemText) {
  // Code 0 drops systemText, even one the caller supplied.
  if (code == 0) return "A call to an OS function failed";
  return "System Error.  Code: " + std::to_string(code) + ".\r\n" + systemText;
}

EOSError::EOSError(int code) : EOSError(code, SystemErrorText(code)) {}

EOSError::EOSError(int code, const std::string& text)
    : Exception(OsErrorMessage(code, text)), code_(code) {}

std::string InOutErrorMessage(int code) {
  switch (code) {
    case EInOutError::kFileNotFound:
      return "File not found";
    case EInOutError::kPathNotFound:
      return "Invalid filename";
    case EInOutError::kTooManyOpenFiles:
      return "Too many open files";
    case EInOutError::kAccessDenied:
      return "File access denied";
    case EInOutError::kReadBeyondEnd:
      return "Read beyond end of file";
    case EInOutError::kDiskFull:
      return "Disk full";
    case EInOutError::kInvalidNumericInput:
      return "Invalid numeric input";
    // A code outside the table keeps its number in the text: 32 gives "I/O error 32".
    default:
      return "I/O error " + std::to_string(code);
  }
}

}  // namespace platform
