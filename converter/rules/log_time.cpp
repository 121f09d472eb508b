#include "converter/rules/log_time.h"

#include <cstring>

#include "converter/rules/node_address.h"
#include "platform/platform.h"
#include "support/char_set.h"
#include "support/text.h"
#include "support/unix_time.h"

namespace converter {
namespace {

constexpr support::TCharSet kTimestampDelims(" -:");

std::uint16_t Field(std::uint16_t word, std::string_view text) noexcept {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(
      StrToIntOr0(support::ExtractWordView(word, text, kTimestampDelims))));
}

std::uint16_t MonthOf(std::string_view name) noexcept {
  if (name.empty()) return 0;
  const std::size_t at = std::string_view(support::MonthAbbrevs).find(name);
  if (at == std::string_view::npos) return 0;
  return static_cast<std::uint16_t>((at + 1 + 2) / 3);
}

// The month of a three-letter word, as MonthOf finds it: a word of three
// letters is found in the month names only where a whole name stands.
std::uint16_t MonthOf3(const char* name) noexcept {
  const auto key = [](const char* c) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c[2])) << 16;
  };
  const std::uint32_t k = key(name);
  for (std::uint16_t m = 0; m < 12; ++m) {
    if (k == key(support::MonthAbbrevs.data() + 3 * m)) return static_cast<std::uint16_t>(m + 1);
  }
  return MonthOf(std::string_view(name, 3));
}

// The mailer writes "DD Mon YYYY HH:MM:SS", always. For exactly that shape
// the fields are read in place, as the word rules would read them; any other
// text takes the word rules. The lines of a log come day after day, so the
// date's part of the text is compared as bytes with the last one read, and
// the calendar is worked out once a day.
struct TDayCache {
  bool filled = false;
  char date[12] = {};  // "DD Mon YYYY "
  bool valid = false;  // the date is one of the calendar's
  std::uint64_t midnight = 0;
  // The Unix time of midnight for the shift below, when every second of
  // the day, shifted, lies in Unix time's range: then a time of the day is
  // that and its seconds.
  bool baseKnown = false;
  bool baseToUtc = false;
  std::int32_t baseBias = 0;
  bool baseInRange = false;
  std::int32_t base = 0;
};

constexpr std::int64_t kTicksPerSecond = 10000000;

// Fills the cache's base for a shift of the day's times.
[[gnu::noinline]] void FillBase(TDayCache& cache, bool toUtc, std::int32_t bias) noexcept {
  cache.baseKnown = true;
  cache.baseToUtc = toUtc;
  cache.baseBias = bias;
  const std::int64_t shifted = static_cast<std::int64_t>(cache.midnight) +
                               (toUtc ? static_cast<std::int64_t>(bias) * 600000000 : 0);
  const std::int64_t seconds =
      (shifted - static_cast<std::int64_t>(support::kUnixEpochFileTime)) / kTicksPerSecond;
  cache.baseInRange = cache.valid &&
                      shifted >= static_cast<std::int64_t>(support::kUnixEpochFileTime) &&
                      seconds + 86400 < 2147483647;
  cache.base = cache.baseInRange ? static_cast<std::int32_t>(seconds) : 0;
}

bool IsDigit(char c) noexcept {
  return static_cast<unsigned>(static_cast<unsigned char>(c) - '0') <= 9;
}

unsigned Two(const char* c) noexcept {
  return static_cast<unsigned>(c[0] - '0') * 10 + static_cast<unsigned>(c[1] - '0');
}

// Reads a canonical date into the cache; false when the text is none.
[[gnu::noinline]] bool ReadDate(const char* c, TDayCache& cache) noexcept {
  const auto word = [c](int i) {
    return !kTimestampDelims.Contains(static_cast<unsigned char>(c[i]));
  };
  if (!(IsDigit(c[0]) && IsDigit(c[1]) && c[2] == ' ' && word(3) && word(4) && word(5) &&
        c[6] == ' ' && IsDigit(c[7]) && IsDigit(c[8]) && IsDigit(c[9]) && IsDigit(c[10]) &&
        c[11] == ' ')) {
    return false;
  }
  platform::SystemTime midnight;
  midnight.Day = static_cast<std::uint16_t>(Two(c));
  midnight.Month = MonthOf3(c + 3);
  midnight.Year = static_cast<std::uint16_t>(Two(c + 7) * 100 + Two(c + 9));
  cache.filled = true;
  std::memcpy(cache.date, c, sizeof cache.date);
  cache.valid = platform::SystemTimeToFileTime(midnight, cache.midnight);
  cache.baseKnown = false;
  return true;
}

// The Unix time of a canonical text, through the day cache; false when the
// text is not canonical.
bool CanonicalToUnix(std::string_view text, bool toUtc, std::int32_t utcBias,
                     std::int32_t& unix) noexcept {
  thread_local TDayCache cache;
  if (text.size() != 20) return false;
  const char* c = text.data();
  if (!(IsDigit(c[12]) && IsDigit(c[13]) && c[14] == ':' && IsDigit(c[15]) && IsDigit(c[16]) &&
        c[17] == ':' && IsDigit(c[18]) && IsDigit(c[19]))) {
    return false;
  }
  if (!(cache.filled && std::memcmp(c, cache.date, sizeof cache.date) == 0) &&
      !ReadDate(c, cache)) {
    return false;
  }
  const unsigned hour = Two(c + 12), minute = Two(c + 15), second = Two(c + 18);
  if (!cache.valid || hour > 23 || minute > 59 || second > 59) {
    unix = 0;
    return true;
  }
  const std::int32_t bias = toUtc ? utcBias : 0;
  if (!cache.baseKnown || cache.baseToUtc != toUtc || cache.baseBias != bias) {
    FillBase(cache, toUtc, bias);
  }
  if (cache.baseInRange) {
    unix = cache.base + static_cast<std::int32_t>(hour * 3600 + minute * 60 + second);
    return true;
  }
  std::int64_t fileTime = static_cast<std::int64_t>(cache.midnight) +
                          (hour * std::int64_t{3600} + minute * 60 + second) * 10000000;
  if (toUtc) fileTime += static_cast<std::int64_t>(utcBias) * 600000000;
  unix = fileTime < 0 ? 0 : support::FileTimeToUnix(static_cast<std::uint64_t>(fileTime));
  return true;
}

// Any other text, by the word rules; apart, so that the canonical path
// stays small.
[[gnu::noinline]] std::int32_t WordsToUnix(std::string_view text, bool toUtc,
                                           std::int32_t utcBias) noexcept {
  platform::SystemTime t;
  t.Day = Field(1, text);
  t.Month = MonthOf(support::ExtractWordView(2, text, kTimestampDelims));
  t.Year = Field(3, text);
  t.Hour = Field(4, text);
  t.Minute = Field(5, text);
  t.Second = Field(6, text);
  if (!toUtc) return support::SystemTimeToUnix(t);

  // The shift is a plain offset on the time line, applied to fields that are
  // valid as read: an invalid stamp stays 0 whether or not the run shifts.
  std::uint64_t fileTime = 0;
  if (!platform::SystemTimeToFileTime(t, fileTime)) return 0;
  const std::int64_t shifted =
      static_cast<std::int64_t>(fileTime) + static_cast<std::int64_t>(utcBias) * 600000000;
  if (shifted < 0) return 0;
  return support::FileTimeToUnix(static_cast<std::uint64_t>(shifted));
}

}  // namespace

std::int32_t LogTimeToUnix(std::string_view text, bool toUtc, std::int32_t utcBias) noexcept {
  if (std::int32_t unix = 0; CanonicalToUnix(text, toUtc, utcBias, unix)) return unix;
  return WordsToUnix(text, toUtc, utcBias);
}

}  // namespace converter
