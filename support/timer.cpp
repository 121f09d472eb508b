#include "support/timer.h"

#include <charconv>
#include <cstddef>
#include <limits>

#include "platform/platform.h"
#include "support/unix_time.h"

namespace support {
namespace {

std::int64_t ReadCounterFrequency() noexcept {
  std::int64_t frequency = 0;
  if (!platform::QueryCounterFrequency(frequency) || frequency < 0) return 0;
  return frequency;
}

// Read once, before main runs, so that StartTimer costs a single counter read.
const std::int64_t gCounterFrequency = ReadCounterFrequency();
std::int64_t gStartCount = 0;
std::int32_t gStartSeconds = 0;

std::int32_t WallClockSeconds() {
  return SystemTimeToUnix(platform::LocalTimeNow());
}

// (r * k) / f and its remainder for r < f, built by repeated modular addition
// so that no intermediate exceeds f, whatever the size of f.
std::uint64_t MulDivSmall(std::uint64_t r, unsigned k, std::uint64_t f,
                          std::uint64_t& remainder) noexcept {
  std::uint64_t quotient = 0;
  std::uint64_t acc = 0;
  for (unsigned i = 0; i < k; ++i) {
    if (acc >= f - r) {
      acc -= f - r;
      ++quotient;
    } else {
      acc += r;
    }
  }
  remainder = acc;
  return quotient;
}

void AppendNumber(std::string& out, std::uint64_t value, int minDigits) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto count = static_cast<int>(end - digits);
  if (count < minDigits) out.append(static_cast<std::size_t>(minDigits - count), '0');
  out.append(digits, end);
}

}  // namespace

void StartTimer() {
  if (gCounterFrequency != 0) {
    gStartCount = platform::QueryCounter();
  } else {
    gStartSeconds = WallClockSeconds();
  }
}

std::string ElapsedText() {
  if (gCounterFrequency != 0) {
    // Unsigned, so that a counter that wraps still gives the right difference.
    const auto ticks =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(platform::QueryCounter()) -
                                  static_cast<std::uint64_t>(gStartCount));
    return FormatElapsed(TicksToMilliseconds(ticks, gCounterFrequency));
  }
  const std::int64_t seconds = std::int64_t{WallClockSeconds()} - gStartSeconds;
  return FormatElapsed(seconds * 1000);
}

std::int64_t TicksToMilliseconds(std::int64_t ticks, std::int64_t frequency) noexcept {
  if (frequency <= 0) return 0;
  const bool negative = ticks < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(ticks) : static_cast<std::uint64_t>(ticks);
  const auto f = static_cast<std::uint64_t>(frequency);

  // Whole seconds and the remainder apart: ticks * 1000 would overflow after
  // about 106 days of a nanosecond counter.
  const std::uint64_t seconds = magnitude / f;
  std::uint64_t rest = magnitude % f;
  std::uint64_t fraction = 0;
  for (int digit = 0; digit < 3; ++digit) fraction = fraction * 10 + MulDivSmall(rest, 10, f, rest);
  // rest / f is what remains below one millisecond; compared without forming 2 * rest.
  if (rest > f - rest || (rest == f - rest && (fraction & 1u) != 0)) ++fraction;

  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (seconds > (kMax - fraction) / 1000) {
    return negative ? std::numeric_limits<std::int64_t>::min() + 1
                    : std::numeric_limits<std::int64_t>::max();
  }
  const auto milliseconds = static_cast<std::int64_t>(seconds * 1000 + fraction);
  return negative ? -milliseconds : milliseconds;
}

std::string FormatElapsed(std::int64_t milliseconds) {
  std::string out;
  std::uint64_t total = static_cast<std::uint64_t>(milliseconds);
  if (milliseconds < 0) {
    out.push_back('-');
    total = 0 - total;
  }
  const std::uint64_t ms = total % 1000;
  std::uint64_t rest = total / 1000;
  const std::uint64_t s = rest % 60;
  rest /= 60;
  const std::uint64_t m = rest % 60;
  rest /= 60;
  const std::uint64_t h = rest % 24;
  const std::uint64_t d = rest / 24;

  if (d != 0) {
    AppendNumber(out, d, 1);
    out += " day(s) ";
    AppendNumber(out, h, 2);
    out += ':';
    AppendNumber(out, m, 2);
    out += ':';
    AppendNumber(out, s, 2);
  } else if (h != 0) {
    AppendNumber(out, h, 1);
    out += ':';
    AppendNumber(out, m, 2);
    out += ':';
    AppendNumber(out, s, 2);
  } else if (m != 0) {
    AppendNumber(out, m, 1);
    out += ':';
    AppendNumber(out, s, 2);
  } else {
    AppendNumber(out, s, 1);
  }
  out += '.';
  AppendNumber(out, ms, 3);
  return out;
}

}  // namespace support
