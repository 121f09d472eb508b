#include "converter/log_time.h"

#include "converter/node_address.h"
#include "converter/run_state.h"
#include "mstring/char_set.h"
#include "mstring/text.h"
#include "mstring/unix_time.h"
#include "platform/platform.h"

namespace converter {
namespace {

constexpr mstring::TCharSet kTimestampDelims(" -:");

std::uint16_t Field(std::uint16_t word, std::string_view text) noexcept {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(
      StrToIntOr0(mstring::ExtractWordView(word, text, kTimestampDelims))));
}

std::uint16_t MonthOf(std::string_view name) noexcept {
  if (name.empty()) return 0;
  const std::size_t at = std::string_view(mstring::MonthAbbrevs).find(name);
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
    if (k == key(mstring::MonthAbbrevs.data() + 3 * m)) return static_cast<std::uint16_t>(m + 1);
  }
  return MonthOf(std::string_view(name, 3));
}

std::uint16_t Digits(std::string_view text, std::size_t at, std::size_t count) noexcept {
  std::uint16_t value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    value = static_cast<std::uint16_t>(value * 10 + (text[i] - '0'));
  }
  return value;
}

// The mailer writes "DD Mon YYYY HH:MM:SS", always. For exactly that shape
// the fields are read in place, as the word rules would read them; any other
// text takes the word rules.
bool ReadCanonical(std::string_view text, platform::SystemTime& t) noexcept {
  if (text.size() != 20) return false;
  const char* c = text.data();
  const auto digit = [c](int i) { return static_cast<unsigned>(c[i] - '0') <= 9; };
  const auto word = [c](int i) {
    return !kTimestampDelims.Contains(static_cast<unsigned char>(c[i]));
  };
  if (!(digit(0) && digit(1) && c[2] == ' ' && word(3) && word(4) && word(5) && c[6] == ' ' &&
        digit(7) && digit(8) && digit(9) && digit(10) && c[11] == ' ' && digit(12) && digit(13) &&
        c[14] == ':' && digit(15) && digit(16) && c[17] == ':' && digit(18) && digit(19))) {
    return false;
  }
  t.Day = Digits(text, 0, 2);
  t.Month = MonthOf3(c + 3);
  t.Year = Digits(text, 7, 4);
  t.Hour = Digits(text, 12, 2);
  t.Minute = Digits(text, 15, 2);
  t.Second = Digits(text, 18, 2);
  return true;
}

// The file time of the start of the last day read, since the lines of a log
// come day after day: the calendar is worked out once a day, not per line.
struct TDayCache {
  bool valid = false;
  std::uint16_t year = 0, month = 0, day = 0;
  std::uint64_t midnight = 0;
};

// The Unix time of canonical fields, through the day cache.
std::int32_t CanonicalToUnix(const platform::SystemTime& t, bool toUtc) noexcept {
  thread_local TDayCache cache;
  if (!cache.valid || t.Year != cache.year || t.Month != cache.month || t.Day != cache.day) {
    platform::SystemTime midnight = t;
    midnight.Hour = midnight.Minute = midnight.Second = 0;
    std::uint64_t fileTime = 0;
    if (!platform::SystemTimeToFileTime(midnight, fileTime)) return 0;
    cache = {true, t.Year, t.Month, t.Day, fileTime};
  }
  if (t.Hour > 23 || t.Minute > 59 || t.Second > 59) return 0;
  std::int64_t fileTime = static_cast<std::int64_t>(cache.midnight) +
                          (t.Hour * std::int64_t{3600} + t.Minute * 60 + t.Second) * 10000000;
  if (toUtc) fileTime += static_cast<std::int64_t>(UtcBias()) * 600000000;
  return fileTime < 0 ? 0 : mstring::FileTimeToUnix(static_cast<std::uint64_t>(fileTime));
}

}  // namespace

std::int32_t LogTimeToUnix(std::string_view text, bool toUtc) noexcept {
  platform::SystemTime t;
  if (ReadCanonical(text, t)) return CanonicalToUnix(t, toUtc);
  t.Day = Field(1, text);
  t.Month = MonthOf(mstring::ExtractWordView(2, text, kTimestampDelims));
  t.Year = Field(3, text);
  t.Hour = Field(4, text);
  t.Minute = Field(5, text);
  t.Second = Field(6, text);
  if (!toUtc) return mstring::SystemTimeToUnix(t);

  // The shift is a plain offset on the time line, applied to fields that are
  // valid as read: an invalid stamp stays 0 whether or not the run shifts.
  std::uint64_t fileTime = 0;
  if (!platform::SystemTimeToFileTime(t, fileTime)) return 0;
  const std::int64_t shifted =
      static_cast<std::int64_t>(fileTime) + static_cast<std::int64_t>(UtcBias()) * 600000000;
  if (shifted < 0) return 0;
  return mstring::FileTimeToUnix(static_cast<std::uint64_t>(shifted));
}

}  // namespace converter
