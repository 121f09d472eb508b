#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {

std::uint32_t ProcessId() noexcept {
  return static_cast<std::uint32_t>(::GetCurrentProcessId());
}

// A write into a pipe without reader or onto a full disk fails as that
// write's error on Windows; no signal ends the process.
void KeepWriteFailuresAsErrors() {}

}  // namespace platform
