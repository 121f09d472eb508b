#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__linux__) && defined(__arm__)
#include <sys/auxv.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>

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

unsigned UsableProcessors() noexcept {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

unsigned OpenFileLimit() noexcept {
  constexpr unsigned kNone = ~0U;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kNone;
  return limit.rlim_cur < kNone ? static_cast<unsigned>(limit.rlim_cur) : kNone;
}

void KeepAllocatorPoolsFew() noexcept {
#if defined(__GLIBC__)
  // Four pools cost the threads of a run about 2% of its time in a 1 GB log
  // (within the noise of 11 alternating runs), and leave an address-space
  // limit that one thread passes room for the threads' first try.
  constexpr int kPools = 4;
  if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, kPools);
#endif
}

bool ProcessorHasNeon() noexcept {
#if defined(__aarch64__)
  return true;
#elif defined(__linux__) && defined(__arm__)
  return (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
#else
  return false;
#endif
}

}  // namespace platform
