// Calendar fields of the times in a binary log.
//
// A start time is a count of seconds since 1970-01-01 00:00:00 of whatever
// time base the converter wrote (local wall time, or UTC), so it is turned
// into fields as a pure count: no time zone or daylight-saving rule may be
// applied, or the printed date would no longer be the one the mailer logged.
// The proleptic Gregorian calendar is used throughout, for any count.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvostat {

inline constexpr std::int64_t kSecondsPerDay = 86400;

struct CivilDate {
  std::int64_t Year;
  unsigned Month;  // 1..12
  unsigned Day;    // 1..31
};

// Days since 1970-01-01 of a date; the fields must form a valid date.
std::int64_t DaysFromCivil(const CivilDate& date) noexcept;
CivilDate CivilFromDays(std::int64_t days) noexcept;

// The day a time falls on, counted from 1970-01-01 (negative before it).
std::int64_t DayOfTime(std::int64_t seconds) noexcept;

// 0 for Monday .. 6 for Sunday.
unsigned WeekdayOfDay(std::int64_t days) noexcept;
// "Mon" .. "Sun".
std::string_view WeekdayName(std::int64_t days) noexcept;

bool IsLeapYear(std::int64_t year) noexcept;
unsigned DaysInMonth(std::int64_t year, unsigned month) noexcept;

// A date written as YYYY-MM-DD (four, two and two digits) that exists on the
// calendar, as its day number; nothing for any other text.
std::optional<std::int64_t> ParseDate(std::string_view text) noexcept;

// The days of a year, a month or a day written as YYYY, YYYY-MM or
// YYYY-MM-DD, the first and the last; nothing for any other text.
struct DaySpan {
  std::int64_t First;
  std::int64_t Last;
};
std::optional<DaySpan> ParseDaySpan(std::string_view text) noexcept;

}  // namespace kelvostat
