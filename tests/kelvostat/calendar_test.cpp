/*
 * Checks the conversions between civil dates and day numbers, where day 0 is 1970-01-01 and
 * earlier days are negative, and the parsers that build on them. A table of fixed days pins the
 * numbering itself. A walk over eight centuries then shows that the two conversions undo each
 * other and miss no day. The parser tests reuse those day numbers, so a fault in the numbering
 * shows up in several tests at once.
 */
#include "kelvostat/calendar.h"

#include <gtest/gtest.h>

namespace kelvostat {
namespace {

TEST(Calendar, KnownDays) {
  struct Case {
    CivilDate date;
    std::int64_t days;
    std::string_view weekday;
  };
  // The pairs sit at the edges of the rules: -1 is the day before the epoch, and 47540 and 47541
  // are neighbours because 2100 has no 29 February, while 2000 has one.
  const Case cases[] = {
      {{1970, 1, 1}, 0, "Thu"},         {{1969, 12, 31}, -1, "Wed"},
      {{1600, 3, 1}, -135080, "Wed"},   {{2000, 2, 29}, 11016, "Tue"},
      {{2003, 11, 9}, 12365, "Sun"},    {{2038, 1, 19}, 24855, "Tue"},
      {{2100, 2, 28}, 47540, "Sun"},    {{2100, 3, 1}, 47541, "Mon"},
      {{9999, 12, 31}, 2932896, "Fri"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.date), c.days) << c.date.Year << "-" << c.date.Month;
    const CivilDate back = CivilFromDays(c.days);
    EXPECT_EQ(back.Year, c.date.Year);
    EXPECT_EQ(back.Month, c.date.Month);
    EXPECT_EQ(back.Day, c.date.Day);
    EXPECT_EQ(WeekdayName(c.days), c.weekday) << c.days;
  }
}

// Walking the calendar day by day checks every month length and leap rule of
// four centuries either side of 1970 against the two conversions.
TEST(Calendar, EveryDayFollowsTheOneBefore) {
  CivilDate expected{1570, 1, 1};
  for (std::int64_t day = DaysFromCivil(expected); day < DaysFromCivil({2370, 1, 1}); ++day) {
    const CivilDate got = CivilFromDays(day);
    // ASSERT ends the walk at the first wrong day; otherwise one slip would be reported again for
    // each day after it.
    ASSERT_EQ(got.Year, expected.Year) << day;
    ASSERT_EQ(got.Month, expected.Month) << day;
    ASSERT_EQ(got.Day, expected.Day) << day;
    ASSERT_EQ(DaysFromCivil(got), day);
    if (++expected.Day > DaysInMonth(expected.Year, expected.Month)) {
      expected.Day = 1;
      if (++expected.Month > 12) {
        expected.Month = 1;
        ++expected.Year;
      }
    }
  }
}

TEST(Calendar, ParseDateTakesOnlyDatesThatExist) {
  EXPECT_EQ(ParseDate("1970-01-01"), 0);
  EXPECT_EQ(ParseDate("2003-11-09"), 12365);
  EXPECT_EQ(ParseDate("2000-02-29"), 11016);
  EXPECT_EQ(ParseDate("0000-01-01"), DaysFromCivil({0, 1, 1}));
  // Fields need their full width and nothing may follow, so 2003-11-9 and a trailing blank both
  // fail; 1900-02-29 fails as 1900 is no leap year.
  for (const char* bad : {"", "2003-11-9", "2003-1-09", "03-11-09", "2003/11/09", "2003-11-09 ",
                          "2003-13-01", "2003-00-10", "2003-11-00", "2003-11-31", "2003-02-29",
                          "1900-02-29", "2003-1a-09", "+003-11-09", "20031109"}) {
    EXPECT_FALSE(ParseDate(bad)) << bad;
  }
}

TEST(Calendar, ParseDaySpanTakesAYearAMonthOrADay) {
  struct Case {
    const char* text;
    const char* first;
    const char* last;
  };
  const Case cases[] = {
      {"2003", "2003-01-01", "2003-12-31"},       {"2003-11", "2003-11-01", "2003-11-30"},
      {"2004-02", "2004-02-01", "2004-02-29"},    {"2003-02", "2003-02-01", "2003-02-28"},
      {"2003-11-09", "2003-11-09", "2003-11-09"}, {"1970", "1970-01-01", "1970-12-31"},
  };
  // Both ends belong to the span: 2004-02 ends on the 29th and a single day has First equal to
  // Last.
  for (const Case& c : cases) {
    const auto span = ParseDaySpan(c.text);
    ASSERT_TRUE(span) << c.text;
    EXPECT_EQ(span->First, ParseDate(c.first)) << c.text;
    EXPECT_EQ(span->Last, ParseDate(c.last)) << c.text;
  }
  for (const char* bad : {"", "203", "20031", "2003-1", "2003-13", "2003-00", "2003-11-31",
                          "2003-11-", "2003/11", "y2k", "2003-11-09x"}) {
    EXPECT_FALSE(ParseDaySpan(bad)) << bad;
  }
}

}  // namespace
}  // namespace kelvostat
