// Text pieces of the reports, and the buffered output they are written to.
//
// The lines of a list are written in place into the output buffer: a list of
// ten million records must not allocate per record, nor go through a
// locale-dependent formatter that could print "1.234" for a thousand. The
// summaries, a line per node or day, use the handier Field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "record/hist_rec.h"

namespace kelvostat {

// A short text of fixed capacity; what does not fit is cut off, which no
// caller's text ever needs.
class Field {
 public:
  Field() = default;
  explicit Field(std::string_view text) { Append(text); }

  Field& Append(std::string_view text) noexcept;
  Field& Append(char c) noexcept;
  Field& AppendUnsigned(std::uint64_t value) noexcept;

  std::string_view View() const noexcept { return {data_.data(), size_}; }
  std::size_t Size() const noexcept { return size_; }

 private:
  std::array<char, 48> data_{};
  std::size_t size_ = 0;
};

// The byte counters wrap modulo 2^32, so their stored bits are read as the
// unsigned count they are; a signed reading would show wrapped traffic as a
// negative number of bytes.
inline std::uint32_t ReceivedBytes(const record::THistRec& rec) noexcept {
  return static_cast<std::uint32_t>(rec.BytesReceived);
}
inline std::uint32_t SentBytes(const record::THistRec& rec) noexcept {
  return static_cast<std::uint32_t>(rec.BytesSent);
}

// The pieces written straight into a caller's buffer, for the lines of a
// list; each returns the end of what it wrote. The widths are the most any
// value of the record's field takes.
inline constexpr std::size_t kMaxAddressWidth = 23;   // 65535:65535/65535.65535
inline constexpr std::size_t kDateTimeWidth = 19;     // YYYY-MM-DD HH:MM:SS
inline constexpr std::size_t kMaxDurationWidth = 13;  // -596523:14:08
inline char* PutText(char* out, std::string_view text) noexcept {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}
// Right-aligned pieces are written backwards from `end`; each returns where
// it begins.
inline char* PutUnsignedBefore(char* end, std::uint64_t value) noexcept {
  // Two digits a division: half the divisions of one digit at a time.
  // std::to_chars writes the same digits, but PutUnsigned through it makes
  // `list --csv` about a quarter slower on the benchmark's log
  // (bench/kelvostat/bench.py, the list lines).
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  while (value >= 100) {
    const std::uint64_t pair = value % 100;
    value /= 100;
    end -= 2;
    std::memcpy(end, kPairs + 2 * pair, 2);
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

inline std::size_t DigitCount(std::uint64_t value) noexcept {
  std::size_t digits = 1;
  for (;;) {
    if (value < 10) return digits;
    if (value < 100) return digits + 1;
    if (value < 1000) return digits + 2;
    if (value < 10000) return digits + 3;
    value /= 10000;
    digits += 4;
  }
}
inline char* PutUnsigned(char* out, std::uint64_t value) noexcept {
  char* end = out + DigitCount(value);
  PutUnsignedBefore(end, value);
  return end;
}
inline char* PutSigned(char* out, std::int64_t value) noexcept {
  if (value >= 0) return PutUnsigned(out, static_cast<std::uint64_t>(value));
  *out++ = '-';
  // Negated in unsigned arithmetic, which keeps the most negative value exact.
  return PutUnsigned(out, 0 - static_cast<std::uint64_t>(value));
}
char* PutAddress(char* out, const record::THistRec& rec) noexcept;
char* PutDateTime(char* out, std::int64_t seconds) noexcept;
// YYYY-MM-DD of a day and HH:MM:SS of a second of the day (0 .. 86399).
char* PutDate(char* out, std::int64_t days) noexcept;
char* PutTimeOfDay(char* out, std::int64_t secondsOfDay) noexcept;
char* PutDuration(char* out, std::int64_t seconds) noexcept;
char* PutDurationBefore(char* end, std::int64_t seconds) noexcept;
char* PutFlags(char* out, std::uint16_t flags) noexcept;

// zone:net/node.point, the point always written.
Field AddressText(const record::THistRec& rec) noexcept;
// YYYY-MM-DD HH:MM:SS and YYYY-MM-DD of a count of seconds or days.
Field DateTimeText(std::int64_t seconds) noexcept;
Field DateText(std::int64_t days) noexcept;
// h:mm:ss, with a minus sign before a negative duration.
Field DurationText(std::int64_t seconds) noexcept;
// h:mm:ss below a day, "N days hh:mm:ss" from a day on.
Field OnlineText(std::int64_t seconds) noexcept;
// A count of bytes as B, KiB, MiB, GiB or TiB: "512 B", "1.5 KiB".
Field SizeText(std::uint64_t bytes) noexcept;
// Bytes per second in B/s, KiB/s, MiB/s or GiB/s; "-" without online time.
Field ThroughputText(std::uint64_t bytes, std::int64_t seconds) noexcept;
// Four letters, I O C P, each replaced by '-' when its flag is absent.
Field FlagsText(std::uint16_t flags) noexcept;

enum class Align { kLeft, kRight };

// Appends the text (UTF-8) padded with blanks to the width in columns, one
// a character (never cut).
void AppendPadded(std::string& out, std::string_view text, std::size_t width, Align align);

// Where the program's text goes: standard output and standard error in the
// program, strings in the tests.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// Collects text and hands it to the sink in large pieces, so that a line
// costs a few stores and not a system call.
class TextOut {
 public:
  // Lines of text end as the system's text files do (CR LF on Windows, LF
  // elsewhere) unless `lineEnd` says otherwise.
  static constexpr std::string_view kSystemLineEnd = platform::kDosPaths ? "\r\n" : "\n";
  explicit TextOut(TextSink& sink, std::string_view lineEnd = kSystemLineEnd);
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void Write(std::string_view text);
  // Room for `length` more bytes at the end of the text, to be written in
  // place and then taken in with Commit(end of what was written).
  char* Room(std::size_t length);
  void Commit(const char* end) noexcept { size_ = static_cast<std::size_t>(end - buffer_.get()); }
  void EndLine() { PutLineEnd(lineEnd_); }
  // Ends a CSV record with CR LF on every system, as RFC 4180 has it.
  void EndCsvLine() { PutLineEnd("\r\n"); }
  void Flush();

 private:
  void PutLineEnd(std::string_view end) {
    Commit(PutText(Room(end.size()), end));
    if (size_ >= kFlushAt) Flush();
  }
  static constexpr std::size_t kFlushAt = std::size_t{1} << 20;
  TextSink& sink_;
  std::string_view lineEnd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace kelvostat
