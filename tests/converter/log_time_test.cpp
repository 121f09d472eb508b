/*
 * Checks the conversion of a log line's date text to 32-bit Unix seconds through two tables of
 * texts and expected values, first with the UTC shift off, then with it on and a bias given for
 * each row. Results outside the range are held at its ends, 0 and 2147483647, and text that is no
 * valid time gives 0 too, so a 0 alone does not tell midnight of 01 Jan 1970 from a failure.
 */
#include <gtest/gtest.h>

#include "converter/rules/log_time.h"

namespace converter {
namespace {

TEST(LogTimeToUnix, LocalTimes) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // With no shift the text counts as UTC: 10:00:00 on 09 Nov 2003 is 1068372000, and 15:22:01 is
  // 19321 seconds later, 1068391321.
  const Case cases[] = {
      {"09 Nov 2003 15:22:01", 1068391321},
      {"09-Nov-2003 15:22:01", 1068391321},
      {"09   Nov  2003  15:22:01", 1068391321},
      {"::09 Nov 2003 15:22:01 and more", 1068391321},
      {"09 Nov 2003 15:22", 1068391320},  // no seconds
      {"01 Jan 1970 00:00:00", 0},
      {"31 Dec 1969 23:59:59", 0},
      {"19 Jan 2038 03:14:07", 2147483647},
      {"19 Jan 2038 03:14:08", 2147483647},
      {"01 Jan 2100 00:00:00", 2147483647},
      {"09 Ma 2003 00:00:00", 1047168000},  // found in Mar before May
      {"09 ec 2003 00:00:00", 1070928000},  // a part of Dec
      {"09 nov 2003 15:22:01", 0},          // names are case-sensitive
      {"09 June 2003 15:22:01", 0},
      {"29 Feb 2003 00:00:00", 0},
      {"29 Feb 2004 00:00:00", 1078012800},
      {"32 Jan 2003 00:00:00", 0},
      {"00 Jan 2003 00:00:00", 0},
      {"01 Jan 2003 24:00:00", 0},
      {"01 Jan 2003 23:60:00", 0},
      {"01 Jan 03 00:00:00", 0},  // a two-digit year is in the first century
      {"", 0},
      {"garbage", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LogTimeToUnix(c.text, false, 0), c.value) << c.text;
}

TEST(LogTimeToUnix, ShiftsToUtcByTheRunsBias) {
  struct Case {
    // Minutes added to the local time to get UTC, so zones east of Greenwich are negative: with
    // -180, 01:30 on 01 Mar 2004 becomes 22:30 on 29 Feb, 1078093800.
    std::int32_t bias;
    const char* text;
    std::int32_t value;
  };
  // The last row shows that an invalid time is not shifted: adding 300 minutes to its 0 would give
  // 18000.
  const Case cases[] = {
      {-180, "01 Mar 2004 01:30:00", 1078093800}, {-180, "01 Mar 2000 00:30:00", 951859800},
      {300, "31 Dec 2003 19:30:00", 1072917000},  {-330, "09 Nov 2003 10:10:00", 1068352800},
      {-180, "01 Mar 2003 01:30:00", 1046471400}, {0, "09 Nov 2003 15:22:01", 1068391321},
      {-180, "01 Jan 1970 02:00:00", 0},          // shifted before 1970
      {300, "19 Jan 2038 00:00:00", 2147483647},  // shifted past 2038
      {-180, "29 Feb 2003 01:00:00", 0},          // invalid stays 0
      {300, "01 Jan 2003 24:00:00", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogTimeToUnix(c.text, true, c.bias), c.value) << c.bias << " " << c.text;
  }
}

}  // namespace
}  // namespace converter
