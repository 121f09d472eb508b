#include <signal.h>
#include <unistd.h>

#include "platform/platform.h"

namespace platform {

std::uint32_t ProcessId() noexcept {
  return static_cast<std::uint32_t>(getpid());
}

void KeepWriteFailuresAsErrors() {
  // Ignored, the write fails with EPIPE or EFBIG and is reported as such.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
