// The rules of the proleptic Gregorian calendar that both platforms'
// calendar conversions keep, in one place: which fields form a date and time
// the conversion takes.
#pragma once

#include "platform/platform.h"

namespace platform {

constexpr bool IsLeapYear(int year) noexcept {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int DaysInMonth(int year, int month) noexcept {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Years 1601 to 30827, real days of real months, times of day below 24:00
// and milliseconds below 1000: what SystemTimeToFileTime takes on Windows.
constexpr bool IsValidSystemTime(const SystemTime& t) noexcept {
  return t.Year >= 1601 && t.Year <= 30827 && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 &&
         t.Day <= DaysInMonth(t.Year, t.Month) && t.Hour < 24 && t.Minute < 60 && t.Second < 60 &&
         t.Milliseconds < 1000;
}

}  // namespace platform
