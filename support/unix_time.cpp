/*
 * Calendar fields become a file time first, so both kinds of time share one clamped conversion.
 */
#include "support/unix_time.h"

namespace support {

std::int32_t FileTimeToUnix(std::uint64_t fileTime) noexcept {
  constexpr std::uint64_t kTicksPerSecond = 10000000u;
  constexpr std::uint64_t kLatest = 2147483647u;
  // Tested before the unsigned subtraction, which would wrap an earlier time and end at kLatest.
  if (fileTime < kUnixEpochFileTime) return 0;
  const std::uint64_t seconds = (fileTime - kUnixEpochFileTime) / kTicksPerSecond;
  // Clamped while still 64 bits wide: the cast alone could turn a late time negative.
  return static_cast<std::int32_t>(seconds < kLatest ? seconds : kLatest);
}

std::int32_t SystemTimeToUnix(const platform::SystemTime& time) noexcept {
  std::uint64_t fileTime = 0;
  if (!platform::SystemTimeToFileTime(time, fileTime)) return 0;
  return FileTimeToUnix(fileTime);
}

}  // namespace support
