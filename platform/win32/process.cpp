#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {

std::uint32_t ProcessId() noexcept {
  return static_cast<std::uint32_t>(::GetCurrentProcessId());
}

// A write into a pipe without reader or onto a full disk fails as that
// write's error on Windows; no signal ends the process.
void KeepWriteFailuresAsErrors() {}

unsigned UsableProcessors() noexcept {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO info{};
  ::GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

// Handles have no per-process limit that a run of the converter meets.
unsigned OpenFileLimit() noexcept {
  return ~0U;
}

// The Windows heap has no pools per thread that reserve address space.
void KeepAllocatorPoolsFew() noexcept {}

// The Windows builds have no NEON kernels that would ask.
bool ProcessorHasNeon() noexcept {
  return false;
}

}  // namespace platform
