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

}  // namespace

std::int32_t LogTimeToUnix(std::string_view text, bool toUtc) noexcept {
  platform::SystemTime t;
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
