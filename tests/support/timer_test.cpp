#include "support/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace support {
namespace {

TEST(FormatElapsed, Table) {
  constexpr std::int64_t kSecond = 1000;
  constexpr std::int64_t kMinute = 60 * kSecond;
  constexpr std::int64_t kHour = 60 * kMinute;
  constexpr std::int64_t kDay = 24 * kHour;
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "0.000"},
      {47, "0.047"},
      {4 * kSecond + 5, "4.005"},
      {kMinute - 1, "59.999"},
      {kMinute, "1:00.000"},
      {kMinute + 5200, "1:05.200"},
      {3 * kMinute + 4005, "3:04.005"},
      {59 * kMinute + 59999, "59:59.999"},
      {kHour + 5 * kSecond, "1:00:05.000"},
      {2 * kHour + 3 * kMinute + 4005, "2:03:04.005"},
      {kDay - 1, "23:59:59.999"},
      {kDay + 2 * kHour + 3 * kMinute + 4005, "1 day(s) 02:03:04.005"},
      // Past what 32 bits of milliseconds hold (24.8 days).
      {30 * kDay, "30 day(s) 00:00:00.000"},
      {std::int64_t{2147483647} + 1, "24 day(s) 20:31:23.648"},
      {-1500, "-1.500"},
      {-(kDay + kSecond), "-1 day(s) 00:00:01.000"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(FormatElapsed(ms), text) << ms;
}

TEST(FormatElapsed, ExtremesOfTheRange) {
  EXPECT_EQ(FormatElapsed(std::numeric_limits<std::int64_t>::max()),
            "106751991167 day(s) 07:12:55.807");
  EXPECT_EQ(FormatElapsed(std::numeric_limits<std::int64_t>::min()),
            "-106751991167 day(s) 07:12:55.808");
}

TEST(TicksToMilliseconds, RoundsToNearestTiesToEven) {
  struct Case {
    std::int64_t ticks;
    std::int64_t frequency;
    std::int64_t milliseconds;
  };
  // A frequency too large for ticks * 1000 to fit in 64 bits, with exact ties.
  constexpr std::int64_t kHuge = std::int64_t{2000} << 50;
  const std::vector<Case> cases = {
      {0, 1000, 0},
      {1, 2000, 0},  // 0.5 to 0
      {3, 2000, 2},  // 1.5 to 2
      {5, 2000, 2},  // 2.5 to 2
      {7, 2000, 4},  // 3.5 to 4
      {2001, 2000, 1000},
      {2003, 2000, 1002},
      {1, 3, 333},
      {2, 3, 667},
      {-3, 2000, -2},
      {std::int64_t{1} << 50, kHuge, 0},
      {std::int64_t{3} << 50, kHuge, 2},
      {(std::int64_t{3} << 50) + 1, kHuge, 2},
      {(std::int64_t{5} << 50) + 1, kHuge, 3},
      // 200 days of a nanosecond counter: ticks * 1000 overflows 64 bits.
      {std::int64_t{200} * 86400 * 1000000000 + 500000, 1000000000, std::int64_t{200} * 86400000},
      {std::int64_t{200} * 86400 * 1000000000 + 1500000, 1000000000,
       std::int64_t{200} * 86400000 + 2},
      {12345, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TicksToMilliseconds(c.ticks, c.frequency), c.milliseconds)
        << c.ticks << " / " << c.frequency;
  }
}

TEST(ElapsedText, ReadsAsADurationFromTheStartMark) {
  StartTimer();
  const std::string text = ElapsedText();
  // Not how long: only that it is a duration, and not a negative one.
  ASSERT_GE(text.size(), 5u) << text;
  EXPECT_EQ(text.find_first_of("0123456789"), 0u) << text;
  EXPECT_EQ(text[text.size() - 4], '.') << text;
  EXPECT_EQ(text.find_first_not_of("0123456789", text.size() - 3), std::string::npos) << text;
  EXPECT_EQ(text.find('-'), std::string::npos) << text;
}

}  // namespace
}  // namespace support
