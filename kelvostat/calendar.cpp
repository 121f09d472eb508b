/*
 * Converts between civil dates and day counts from 1970-01-01 by integer arithmetic alone.
 * DaysFromCivil and CivilFromDays undo each other; ParseDate checks a text against the month
 * lengths before converting it, and ParseDaySpan completes shorter texts to full dates and hands
 * them to ParseDate. Floor division keeps days before 1970 in the right week and era.
 */
#include "kelvostat/calendar.h"

#include <string>

namespace kelvostat {
namespace {

// Division that rounds towards minus infinity, so that the second before
// 1970 falls on 1969-12-31 and not on 1970-01-01.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) noexcept {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// The algorithms count in 400-year eras starting on 1 March, so that the leap
// day is the last day of its year and the month lengths follow one formula.
std::int64_t DaysFromCivil(const CivilDate& date) noexcept {
  // January and February belong to the March-based year before: 2024-02-29 gets y 2023, mp 11 and
  // doy 337 + 28 = 365, the last day of that year.
  const std::int64_t y = date.Month <= 2 ? date.Year - 1 : date.Year;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = date.Month > 2 ? date.Month - 3 : date.Month + 9;
  const std::int64_t doy = (153 * mp + 2) / 5 + date.Day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01, which makes the
  // latter day 0.
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(std::int64_t days) noexcept {
  const std::int64_t z = days + 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, becomes 146096
  // - 100 + 4 - 1 = 145999 and so year 399; without the last term it would be year 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month formula above: doy 306 gives 1532 / 153 = 10, January, while 305 still gives
  // 9, December.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

std::int64_t DayOfTime(std::int64_t seconds) noexcept {
  return FloorDiv(seconds, kSecondsPerDay);
}

// The floored remainder stays in 0..6 before 1970 too: day -4 gives -1 + 7 = 6, a Sunday.
unsigned WeekdayOfDay(std::int64_t days) noexcept {
  // 1970-01-01 was a Thursday.
  return static_cast<unsigned>(days + 3 - FloorDiv(days + 3, 7) * 7);
}

std::string_view WeekdayName(std::int64_t days) noexcept {
  static constexpr std::string_view kNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  return kNames[WeekdayOfDay(days)];
}

bool IsLeapYear(std::int64_t year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must be 1..12, as it indexes the table unchecked.
unsigned DaysInMonth(std::int64_t year, unsigned month) noexcept {
  static constexpr unsigned kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kLengths[month - 1];
}

std::optional<std::int64_t> ParseDate(std::string_view text) noexcept {
  // The length is tested first, so that the fixed positions read here and below exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto number = [&](std::size_t from, std::size_t count) -> std::optional<unsigned> {
    unsigned value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
  };
  const auto year = number(0, 4);
  const auto month = number(5, 2);
  const auto day = number(8, 2);
  if (!year || !month || !day) return std::nullopt;
  // The month's range is tested before DaysInMonth uses it as an index.
  if (*month < 1 || *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  return DaysFromCivil(CivilDate{*year, *month, *day});
}

std::optional<DaySpan> ParseDaySpan(std::string_view text) noexcept {
  if (text.size() == 10) {
    const auto day = ParseDate(text);
    if (!day) return std::nullopt;
    return DaySpan{*day, *day};
  }
  if (text.size() == 7) {
    const auto first = ParseDate(std::string(text) + "-01");
    if (!first) return std::nullopt;
    const CivilDate date = CivilFromDays(*first);
    // For 2024-02 this is the first plus 29 - 1 days, 2024-02-29.
    return DaySpan{*first, *first + DaysInMonth(date.Year, date.Month) - 1};
  }
  if (text.size() == 4) {
    const auto first = ParseDate(std::string(text) + "-01-01");
    if (!first) return std::nullopt;
    // Needs no check of its own: the year was accepted above, and 31 December exists in every
    // year.
    const auto last = ParseDate(std::string(text) + "-12-31");
    return DaySpan{*first, *last};
  }
  return std::nullopt;
}

}  // namespace kelvostat
