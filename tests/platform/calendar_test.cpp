/*
 * Checks the conversion of calendar fields to a count of 100-nanosecond ticks since the start of
 * 1601, and the platform's running counter. A small builder makes the field sets; tables of
 * accepted and rejected ones go through the conversion, which returns success and writes the count
 * through a reference.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// Values are narrowed without a range check, so month 13 or 1000 milliseconds reaches the
// conversion as given.
platform::SystemTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  platform::SystemTime t;
  t.Year = static_cast<std::uint16_t>(y);
  t.Month = static_cast<std::uint16_t>(mo);
  t.Day = static_cast<std::uint16_t>(d);
  t.Hour = static_cast<std::uint16_t>(h);
  t.Minute = static_cast<std::uint16_t>(mi);
  t.Second = static_cast<std::uint16_t>(s);
  t.Milliseconds = static_cast<std::uint16_t>(ms);
  return t;
}

constexpr std::uint64_t kTicksPerSecond = 10000000;
// The 11644473600 seconds from 1601 to 1970, in ticks; adding Unix seconds times kTicksPerSecond
// gives the expected count.
constexpr std::uint64_t k1970 = 116444736000000000;

TEST(SystemTimeToFileTime, KnownInstants) {
  struct Case {
    platform::SystemTime t;
    std::uint64_t fileTime;
  };
  // 1 March 2100 is 59 days into its year, as 2100 has no 29 February.
  const Case cases[] = {
      {At(1601, 1, 1), 0},
      {At(1601, 1, 1, 0, 0, 0, 1), 10000},
      {At(1970, 1, 1), k1970},
      {At(2003, 11, 9, 15, 22, 1), k1970 + 1068391321 * kTicksPerSecond},
      {At(2000, 2, 29, 21, 30), k1970 + 951859800 * kTicksPerSecond},
      {At(2038, 1, 19, 3, 14, 7), k1970 + 2147483647ull * kTicksPerSecond},
      {At(2100, 3, 1), k1970 + 4107542400ull * kTicksPerSecond},
      {At(30827, 12, 31, 23, 59, 59, 999), 9223149887999990000ull},
  };
  for (const Case& c : cases) {
    // Starts at 1 because the first case expects 0, which an unwritten result would otherwise
    // match.
    std::uint64_t ft = 1;
    ASSERT_TRUE(platform::SystemTimeToFileTime(c.t, ft)) << c.t.Year;
    EXPECT_EQ(ft, c.fileTime) << c.t.Year << "-" << c.t.Month << "-" << c.t.Day;
  }
}

TEST(SystemTimeToFileTime, RejectsFieldsThatFormNoTime) {
  // Year 3 is taken literally, not as 2003, so it falls before 1601.
  const platform::SystemTime invalid[] = {
      At(1600, 12, 31),
      At(30828, 1, 1),
      At(2003, 0, 1),
      At(2003, 13, 1),
      At(2003, 1, 0),
      At(2003, 1, 32),
      At(2003, 2, 29),
      At(1900, 2, 29),
      At(2003, 4, 31),
      At(2003, 1, 1, 24),
      At(2003, 1, 1, 0, 60),
      At(2003, 1, 1, 0, 0, 60),
      At(2003, 1, 1, 0, 0, 0, 1000),
      At(3, 11, 9),
  };
  for (const auto& t : invalid) {
    std::uint64_t ft = 0;
    EXPECT_FALSE(platform::SystemTimeToFileTime(t, ft))
        << t.Year << "-" << t.Month << "-" << t.Day << " " << t.Hour << ":" << t.Minute << ":"
        << t.Second << "." << t.Milliseconds;
  }
  // 2000 is a leap year, being divisible by 400, unlike 1900 above.
  std::uint64_t ft = 0;
  EXPECT_TRUE(platform::SystemTimeToFileTime(At(2000, 2, 29), ft));
  EXPECT_TRUE(platform::SystemTimeToFileTime(At(2004, 2, 29), ft));
}

TEST(SystemTimeToFileTime, DayOfWeekIsIgnored) {
  platform::SystemTime a = At(2003, 11, 9, 15, 22, 1);
  platform::SystemTime b = a;
  b.DayOfWeek = 6;
  // Different starting values keep two unwritten results from comparing equal.
  std::uint64_t fa = 0;
  std::uint64_t fb = 1;
  ASSERT_TRUE(platform::SystemTimeToFileTime(a, fa));
  ASSERT_TRUE(platform::SystemTimeToFileTime(b, fb));
  EXPECT_EQ(fa, fb);
}

TEST(Counter, RunsForward) {
  std::int64_t frequency = 0;
  ASSERT_TRUE(platform::QueryCounterFrequency(frequency));
  EXPECT_GT(frequency, 0);
  const std::int64_t a = platform::QueryCounter();
  const std::int64_t b = platform::QueryCounter();
  // Equality is allowed, since both readings may fall within one counter step.
  EXPECT_LE(a, b);
}

}  // namespace
