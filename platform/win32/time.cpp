#include "platform/calendar_rules.h"
#include "platform/platform.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

// Windows itself refuses fields that form no date and time, but wine rolls
// 29 February of a common year over into March and takes the year 30828;
// checked here, every system gives the same answer.

SYSTEMTIME ToSystem(const SystemTime& t) noexcept {
  SYSTEMTIME s{};
  s.wYear = t.Year;
  s.wMonth = t.Month;
  s.wDayOfWeek = t.DayOfWeek;
  s.wDay = t.Day;
  s.wHour = t.Hour;
  s.wMinute = t.Minute;
  s.wSecond = t.Second;
  s.wMilliseconds = t.Milliseconds;
  return s;
}

}  // namespace

bool SystemTimeToFileTime(const SystemTime& time, std::uint64_t& fileTime) noexcept {
  if (!IsValidSystemTime(time)) return false;
  const SYSTEMTIME system = ToSystem(time);
  FILETIME file{};
  if (!::SystemTimeToFileTime(&system, &file)) return false;
  fileTime = (std::uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime;
  return true;
}

SystemTime LocalTimeNow() {
  SYSTEMTIME s{};
  ::GetLocalTime(&s);
  SystemTime t;
  t.Year = s.wYear;
  t.Month = s.wMonth;
  t.DayOfWeek = s.wDayOfWeek;
  t.Day = s.wDay;
  t.Hour = s.wHour;
  t.Minute = s.wMinute;
  t.Second = s.wSecond;
  t.Milliseconds = s.wMilliseconds;
  return t;
}

bool QueryCounterFrequency(std::int64_t& frequency) noexcept {
  LARGE_INTEGER f{};
  if (!::QueryPerformanceFrequency(&f) || f.QuadPart <= 0) return false;
  frequency = f.QuadPart;
  return true;
}

std::int64_t QueryCounter() noexcept {
  LARGE_INTEGER count{};
  ::QueryPerformanceCounter(&count);
  return count.QuadPart;
}

std::int32_t UtcBiasMinutes() {
  TIME_ZONE_INFORMATION zone{};
  const DWORD result = ::GetTimeZoneInformation(&zone);
  return win32::UtcBiasOf(result, zone);
}

}  // namespace platform
