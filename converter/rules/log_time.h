// Log timestamps: "09 Nov 2003 15:22:01" at columns 3 to 22 of a log line.
#pragma once

#include <cstdint>
#include <string_view>

namespace converter {

// The Unix time of the local date and time in a timestamp text, shifted by
// utcBias (minutes to add to a local time to obtain UTC) when toUtc is true.
// Words are split at blanks, '-' and ':'; the month is found by name in
// "JanFeb...Dec" (a partial name counts where it is first found). Fields that
// form no valid date and time read as 0, shifted or not; valid ones are
// clamped to 0 .. 2147483647 after the shift.
std::int32_t LogTimeToUnix(std::string_view text, bool toUtc, std::int32_t utcBias) noexcept;

}  // namespace converter
