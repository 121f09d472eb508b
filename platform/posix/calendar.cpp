// The calendar conversion that Windows provides as SystemTimeToFileTime,
// written out: the proleptic Gregorian count of 100-nanosecond intervals
// since 1601-01-01 00:00:00, with the same validity rules. Nothing here looks
// at the process time zone.
#include "platform/calendar_rules.h"
#include "platform/platform.h"

namespace platform {
namespace {

// Days from 1601-01-01 to the given date; 1601 starts a 400-year cycle.
constexpr std::int64_t DaysSince1601(int year, int month, int day) {
  const std::int64_t y = year - 1601;
  std::int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days + day - 1;
}

}  // namespace

bool SystemTimeToFileTime(const SystemTime& t, std::uint64_t& fileTime) noexcept {
  if (!IsValidSystemTime(t)) return false;
  const std::int64_t seconds =
      DaysSince1601(t.Year, t.Month, t.Day) * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
  fileTime = static_cast<std::uint64_t>(seconds) * 10000000u + t.Milliseconds * 10000u;
  return true;
}

}  // namespace platform
