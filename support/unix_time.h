// Calendar and file times as Unix time: whole seconds since 1970-01-01
// 00:00:00, always within 0 .. 2147483647, with no time-zone rule applied.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace support {

// The offset of 1970-01-01 00:00:00 in 100-nanosecond intervals since
// 1601-01-01 00:00:00.
inline constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000u;

// Whole seconds of a file time since 1970, the fraction dropped; 0 for an
// earlier time, 2147483647 from 2038-01-19 03:14:08 on.
std::int32_t FileTimeToUnix(std::uint64_t fileTime) noexcept;

// The fields as they stand, milliseconds ignored. Fields that are no valid
// date and time of the years 1601 to 30827 give 0, the same value as any time
// before 1970: a log stamp that cannot be read is never taken for a real time.
std::int32_t SystemTimeToUnix(const platform::SystemTime& time) noexcept;

}  // namespace support
