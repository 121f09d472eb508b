#include "support/unix_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace support {
namespace {

platform::SystemTime At(int year, int month, int day, int hour, int minute, int second,
                        int milliseconds = 0) {
  platform::SystemTime t;
  t.Year = static_cast<std::uint16_t>(year);
  t.Month = static_cast<std::uint16_t>(month);
  t.Day = static_cast<std::uint16_t>(day);
  t.Hour = static_cast<std::uint16_t>(hour);
  t.Minute = static_cast<std::uint16_t>(minute);
  t.Second = static_cast<std::uint16_t>(second);
  t.Milliseconds = static_cast<std::uint16_t>(milliseconds);
  return t;
}

TEST(FileTimeToUnix, TruncatesAndClamps) {
  constexpr std::uint64_t kSecond = 10000000;
  const std::vector<std::pair<std::uint64_t, std::int32_t>> cases = {
      {0, 0},
      {kUnixEpochFileTime - 1, 0},
      {kUnixEpochFileTime, 0},
      {kUnixEpochFileTime + kSecond - 1, 0},
      {kUnixEpochFileTime + kSecond, 1},
      {kUnixEpochFileTime + 1068391321 * kSecond + kSecond - 1, 1068391321},
      {kUnixEpochFileTime + 2147483647 * kSecond + kSecond - 1, 2147483647},
      {kUnixEpochFileTime + 2147483648 * kSecond, 2147483647},
      {std::uint64_t{1} << 63, 2147483647},
      {std::numeric_limits<std::uint64_t>::max(), 2147483647},
  };
  for (const auto& [fileTime, unix] : cases) EXPECT_EQ(FileTimeToUnix(fileTime), unix) << fileTime;
}

TEST(SystemTimeToUnix, ValidFields) {
  struct Case {
    platform::SystemTime time;
    std::int32_t unix;
  };
  const std::vector<Case> cases = {
      {At(2003, 11, 9, 15, 22, 1), 1068391321},
      {At(2003, 11, 9, 15, 22, 1, 999), 1068391321},  // never rounded up
      {At(1970, 1, 1, 0, 0, 0), 0},
      {At(1970, 1, 1, 0, 0, 1), 1},
      {At(1969, 12, 31, 23, 59, 59), 0},
      {At(1601, 1, 1, 0, 0, 0), 0},
      {At(2000, 2, 29, 0, 0, 0), 951782400},
      {At(2004, 2, 29, 22, 30, 0), 1078093800},
      {At(2038, 1, 19, 3, 14, 7), 2147483647},
      {At(2038, 1, 19, 3, 14, 8), 2147483647},
      {At(30827, 12, 31, 23, 59, 59), 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemTimeToUnix(c.time), c.unix)
        << c.time.Year << "-" << c.time.Month << "-" << c.time.Day;
  }
}

// Each row spoils one field of a time that is valid and after 1970 (or, for
// the year, after 2038), so that only the failed conversion can give 0.
TEST(SystemTimeToUnix, InvalidFieldsGiveZero) {
  ASSERT_NE(SystemTimeToUnix(At(2003, 2, 28, 15, 22, 1)), 0);
  ASSERT_EQ(SystemTimeToUnix(At(30827, 11, 9, 15, 22, 1)), 2147483647);
  const std::vector<platform::SystemTime> cases = {
      At(2003, 0, 9, 15, 22, 1),  At(2003, 13, 9, 15, 22, 1),  At(2003, 11, 0, 15, 22, 1),
      At(2003, 2, 29, 15, 22, 1), At(2003, 4, 31, 15, 22, 1),  At(2003, 11, 9, 24, 22, 1),
      At(2003, 11, 9, 15, 60, 1), At(2003, 11, 9, 15, 22, 60), At(30828, 11, 9, 15, 22, 1),
  };
  for (const platform::SystemTime& t : cases) {
    EXPECT_EQ(SystemTimeToUnix(t), 0) << t.Year << "-" << t.Month << "-" << t.Day << " " << t.Hour
                                      << ":" << t.Minute << ":" << t.Second;
  }
}

}  // namespace
}  // namespace support
