/*
 * Turns the numbers, times, addresses and flags of the records into text and gathers the output
 * into large writes. The Put functions write into a caller's buffer without checking its size and
 * return where the text ends, or where it begins for those that go backwards; DateTimeText and its
 * kin run them on a local buffer and copy the result into a Field. TextOut passes its text on when
 * a line end finds 1 MiB or more collected. Its destructor does not flush, so Flush must be called
 * after the last write.
 */
#include "kelvostat/text.h"

#include <cstring>
#include <utility>

#include "kelvostat/calendar.h"
#include "kelvostat/charset.h"

namespace kelvostat {
namespace {

std::uint64_t Magnitude(std::int64_t value) noexcept {
  // Negating in unsigned arithmetic keeps the most negative value exact.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The value in at least `digits` digits, with leading zeros.
char* PutZeroPadded(char* out, std::uint64_t value, std::size_t digits) noexcept {
  // 7 in four digits has a length of 1 and gets three zeros. A value already longer is written in
  // full, so the year 12345 takes five characters.
  for (std::size_t length = DigitCount(value); length < digits; --digits) *out++ = '0';
  return PutUnsigned(out, value);
}

char* PutTwoDigits(char* out, std::uint64_t value) noexcept {
  // The value must be below 100; 100 would give ':' as its first character.
  out[0] = static_cast<char>('0' + value / 10);
  out[1] = static_cast<char>('0' + value % 10);
  return out + 2;
}

char* PutDate(char* out, const CivilDate& date) noexcept {
  // Years outside 0..9999 cannot come from a 32-bit time, but a sign keeps
  // them readable all the same.
  if (date.Year < 0) *out++ = '-';
  out = PutZeroPadded(out, Magnitude(date.Year), 4);
  *out++ = '-';
  out = PutTwoDigits(out, date.Month);
  *out++ = '-';
  return PutTwoDigits(out, date.Day);
}

// h:mm:ss of a count of seconds that is not negative, the hours in at least
// `hourDigits` digits.
char* PutClock(char* out, std::uint64_t seconds, std::size_t hourDigits) noexcept {
  // The hours are not reduced to days: 100000 seconds read 27:46:40.
  out = PutZeroPadded(out, seconds / 3600, hourDigits);
  *out++ = ':';
  out = PutTwoDigits(out, seconds / 60 % 60);
  *out++ = ':';
  return PutTwoDigits(out, seconds % 60);
}

template <class Put>
Field Make(Put put) noexcept {
  // `put` writes here unchecked, so its text must fit in 64 bytes; the Field then keeps at most 48
  // of them. It holds a copy, so nothing refers to this buffer after the return.
  char buffer[64];
  return Field(std::string_view(buffer, static_cast<std::size_t>(put(buffer) - buffer)));
}

}  // namespace

char* PutAddress(char* out, const record::THistRec& rec) noexcept {
  out = PutUnsigned(out, rec.Zone);
  *out++ = ':';
  out = PutUnsigned(out, rec.Net);
  *out++ = '/';
  out = PutUnsigned(out, rec.Node);
  *out++ = '.';
  return PutUnsigned(out, rec.Point);
}

char* PutDuration(char* out, std::int64_t seconds) noexcept {
  if (seconds < 0) *out++ = '-';
  return PutClock(out, Magnitude(seconds), 1);
}

// The same text as PutDuration, written from the last digit to the first, so that it can be
// right-aligned without measuring it. For 3725: 5, then 372 % 6 = 0, then 62 % 10 = 2, then 6 % 6
// = 0, and 1 hour in front, which reads 1:02:05.
char* PutDurationBefore(char* end, std::int64_t seconds) noexcept {
  const std::uint64_t magnitude = Magnitude(seconds);
  *--end = static_cast<char>('0' + magnitude % 10);
  *--end = static_cast<char>('0' + magnitude / 10 % 6);
  *--end = ':';
  *--end = static_cast<char>('0' + magnitude / 60 % 10);
  *--end = static_cast<char>('0' + magnitude / 600 % 6);
  *--end = ':';
  end = PutUnsignedBefore(end, magnitude / 3600);
  if (seconds < 0) *--end = '-';
  return end;
}

char* PutDateTime(char* out, std::int64_t seconds) noexcept {
  const std::int64_t day = DayOfTime(seconds);
  out = PutDate(out, CivilFromDays(day));
  *out++ = ' ';
  // What is left must be 0 to 86399, which for times before 1970 takes a day rounded down: -1
  // belongs to day -1 and leaves 86399, 23:59:59.
  return PutTimeOfDay(out, seconds - day * kSecondsPerDay);
}

char* PutTimeOfDay(char* out, std::int64_t secondsOfDay) noexcept {
  const auto s = static_cast<std::uint64_t>(secondsOfDay);
  out = PutTwoDigits(out, s / 3600);
  *out++ = ':';
  out = PutTwoDigits(out, s / 60 % 60);
  *out++ = ':';
  return PutTwoDigits(out, s % 60);
}

char* PutDate(char* out, std::int64_t days) noexcept {
  return PutDate(out, CivilFromDays(days));
}

char* PutFlags(char* out, std::uint16_t flags) noexcept {
  *out++ = (flags & record::hfIncoming) ? 'I' : '-';
  *out++ = (flags & record::hfOutgoing) ? 'O' : '-';
  *out++ = (flags & record::hfCompleted) ? 'C' : '-';
  *out++ = (flags & record::hfPasswordProtected) ? 'P' : '-';
  return out;
}

Field& Field::Append(std::string_view text) noexcept {
  // Room is counted in bytes. Once the field is full, further text is dropped silently and the
  // size stays as it is.
  const std::size_t room = data_.size() - size_;
  const std::size_t n = text.size() < room ? text.size() : room;
  text.copy(data_.data() + size_, n);
  size_ += n;
  return *this;
}

Field& Field::Append(char c) noexcept {
  if (size_ < data_.size()) data_[size_++] = c;
  return *this;
}

Field& Field::AppendUnsigned(std::uint64_t value) noexcept {
  // Enough for the largest value, 18446744073709551615.
  char digits[20];
  return Append(
      std::string_view(digits, static_cast<std::size_t>(PutUnsigned(digits, value) - digits)));
}

Field AddressText(const record::THistRec& rec) noexcept {
  return Make([&](char* out) { return PutAddress(out, rec); });
}

Field DateTimeText(std::int64_t seconds) noexcept {
  return Make([&](char* out) { return PutDateTime(out, seconds); });
}

Field DateText(std::int64_t days) noexcept {
  return Make([&](char* out) { return PutDate(out, CivilFromDays(days)); });
}

Field DurationText(std::int64_t seconds) noexcept {
  return Make([&](char* out) { return PutDuration(out, seconds); });
}

Field OnlineText(std::int64_t seconds) noexcept {
  return Make([&](char* out) {
    if (seconds < 0) *out++ = '-';
    const std::uint64_t magnitude = Magnitude(seconds);
    // 90000 seconds are 1 day and 3600 seconds, so "1 day 01:00:00"; the hours take two digits
    // only after a count of days.
    const std::uint64_t days = magnitude / kSecondsPerDay;
    if (days == 0) return PutClock(out, magnitude, 1);
    out = PutUnsigned(out, days);
    out = PutText(out, days == 1 ? " day " : " days ");
    return PutClock(out, magnitude % kSecondsPerDay, 2);
  });
}

namespace {

// An amount in bytes (whole below 1024) or in the binary unit that keeps it
// below 1024, to a tenth, each followed by the suffix.
Field ScaledBytes(double amount, std::string_view suffix) noexcept {
  Field f;
  // Tested as rounded, so that 1023.5 bytes a second go on to read 1.0 KiB/s and not 1024 B/s.
  if (amount + 0.5 < 1024.0) {
    f.AppendUnsigned(static_cast<std::uint64_t>(amount + 0.5)).Append(" B").Append(suffix);
    return f;
  }
  static constexpr std::string_view kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double scaled = amount / 1024.0;
  std::size_t unit = 0;
  // Rounded to tenths first, so that 1023.96 KiB moves on to 1.0 MiB rather
  // than reading 1024.0 KiB.
  while (unit + 1 < std::size(kUnits) && scaled * 10.0 + 0.5 >= 1024.0 * 10.0) {
    scaled /= 1024.0;
    ++unit;
  }
  // Rounded once as a whole number of tenths, so that a carry reaches the units: 1.96 gives 20 and
  // reads 2.0. TiB is the last unit, and larger amounts simply get more digits there.
  const auto tenths = static_cast<std::uint64_t>(scaled * 10.0 + 0.5);
  f.AppendUnsigned(tenths / 10).Append('.').AppendUnsigned(tenths % 10).Append(' ');
  f.Append(kUnits[unit]).Append(suffix);
  return f;
}

}  // namespace

Field SizeText(std::uint64_t bytes) noexcept {
  return ScaledBytes(static_cast<double>(bytes), "");
}

Field ThroughputText(std::uint64_t bytes, std::int64_t seconds) noexcept {
  // Also keeps the division below from a zero or negative divisor.
  if (seconds <= 0) return Field("-");
  return ScaledBytes(static_cast<double>(bytes) / static_cast<double>(seconds), "/s");
}

Field FlagsText(std::uint16_t flags) noexcept {
  return Make([&](char* out) { return PutFlags(out, flags); });
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width, Align align) {
  // In columns and not bytes, since a character beyond ASCII takes several bytes of UTF-8.
  const std::size_t shown = DisplayWidth(text);
  const std::size_t pad = shown < width ? width - shown : 0;
  if (align == Align::kRight) out.append(pad, ' ');
  out.append(text);
  if (align == Align::kLeft) out.append(pad, ' ');
}

// A line never comes near the slack, so the buffer grows only for a Write
// of a long text.
TextOut::TextOut(TextSink& sink, std::string_view lineEnd)
    : sink_(sink),
      lineEnd_(lineEnd),
      buffer_(new char[kFlushAt + 4096]),
      capacity_(kFlushAt + 4096) {}

char* TextOut::Room(std::size_t length) {
  // Growing replaces the buffer, so a pointer from an earlier Room is then dead, and only the text
  // already committed is carried over. Each Room therefore needs its Commit before the next Room
  // or Write.
  if (capacity_ - size_ < length) {
    // With 1000000 bytes held and 100000 asked for, the first buffer of 1052672 is too small and
    // the new one takes 2200000. It is allocated before the old one is let go, so a failed
    // allocation leaves the text intact.
    const std::size_t capacity = 2 * (size_ + length);
    std::unique_ptr<char[]> bigger(new char[capacity]);
    std::memcpy(bigger.get(), buffer_.get(), size_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }
  return buffer_.get() + size_;
}

void TextOut::Write(std::string_view text) {
  // Does not flush, whatever the size: only a line end or Flush itself hands text to the sink.
  Commit(PutText(Room(text.size()), text));
}

void TextOut::Flush() {
  // The sink is not called for an empty buffer, so a second Flush in a row does nothing.
  if (size_ == 0) return;
  // Emptied first: should the sink fail, nothing is written twice.
  const std::size_t size = size_;
  size_ = 0;
  sink_.Write(std::string_view(buffer_.get(), size));
}

}  // namespace kelvostat
