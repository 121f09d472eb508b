// LogTimeToUnix over arbitrary text and time-zone biases.
//
// Input: two bytes of bias in minutes (a signed 16-bit number, beyond any
// real zone), then the text.
// Properties: every result lies in 0 .. 2147483647; a time that reads as a
// valid moment writes back as "DD Mon YYYY HH:MM:SS" and reads as the same
// moment; and the UTC reading is the local one moved by the bias wherever
// neither end of the range clamps it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "converter/rules/log_time.h"
#include "fuzz/fuzz_check.h"
#include "support/text.h"

namespace {

constexpr std::int64_t kMax = 2147483647;

// The stamp of a Unix time, as the logs write it.
std::string Stamp(std::int64_t t) {
  std::int64_t days = t / 86400;
  const std::int64_t secs = t % 86400;
  // Days to a civil date (proleptic Gregorian), from 1970-01-01.
  days += 719468;
  const std::int64_t era = days / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const std::string_view name =
      support::MonthAbbrevs.substr(static_cast<std::size_t>(month - 1) * 3, 3);
  char text[40];
  std::snprintf(text, sizeof text, "%02d %.3s %04d %02d:%02d:%02d", static_cast<int>(day),
                name.data(), static_cast<int>(year), static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto bias = static_cast<std::int16_t>(static_cast<std::uint16_t>(data[0] | data[1] << 8));
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::int64_t local = converter::LogTimeToUnix(text, false, bias);
  const std::int64_t utc = converter::LogTimeToUnix(text, true, bias);
  FUZZ_CHECK(local >= 0 && local <= kMax);
  FUZZ_CHECK(utc >= 0 && utc <= kMax);

  if (local > 0 && local < kMax) {
    FUZZ_CHECK(converter::LogTimeToUnix(Stamp(local), false, bias) == local);
    const std::int64_t moved = local + std::int64_t{bias} * 60;
    if (moved > 0 && moved < kMax) FUZZ_CHECK(utc == moved);
  }
  return 0;
}
