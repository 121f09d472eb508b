/*
 * Reads the wall clock for local time and the UTC bias, and the monotonic clock for intervals.
 */
#include <time.h>

#include "platform/platform.h"

namespace platform {

SystemTime LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  SystemTime t;
  // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  t.Year = static_cast<std::uint16_t>(local.tm_year + 1900);
  t.Month = static_cast<std::uint16_t>(local.tm_mon + 1);
  t.DayOfWeek = static_cast<std::uint16_t>(local.tm_wday);
  t.Day = static_cast<std::uint16_t>(local.tm_mday);
  t.Hour = static_cast<std::uint16_t>(local.tm_hour);
  t.Minute = static_cast<std::uint16_t>(local.tm_min);
  // A leap second can arrive as 60 and is held at 59.
  t.Second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  t.Milliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
  return t;
}

// The monotonic clock in nanoseconds serves as the high-resolution counter.
bool QueryCounterFrequency(std::int64_t& frequency) noexcept {
  timespec resolution{};
  // Only tests that the clock exists; the frequency is fixed by QueryCounter's unit, the
  // nanosecond.
  if (clock_getres(CLOCK_MONOTONIC, &resolution) != 0) return false;
  frequency = 1000000000;
  return true;
}

std::int64_t QueryCounter() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened before multiplying, since a 32-bit time_t would overflow after 2 seconds.
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int32_t UtcBiasMinutes() {
  // localtime_r, unlike localtime, need not load the time zone itself.
  tzset();
  const time_t now = time(nullptr);
  tm local{};
  if (localtime_r(&now, &local) == nullptr) return 0;
  // tm_gmtoff is east of UTC in seconds; the bias goes the other way.
  return static_cast<std::int32_t>(-local.tm_gmtoff / 60);
}

}  // namespace platform
