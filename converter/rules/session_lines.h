// The lines of one session, each with the texts of TLineClass it contains,
// and the searches the session rules make over them.
//
// A line's classes say which of the table's fixed texts it contains
// (session_texts.h), so a search for one of them looks at the bits, not at
// the bytes. How the classes are found fast is the scan's business; the
// rules take them as given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "converter/rules/text_tests.h"
#include "converter/texts/session_texts.h"

namespace converter {

// One line of a log, without its terminator, and the texts it contains.
struct TLogLine {
  const char* text;
  std::size_t size;
  std::uint16_t classes;  // TLineClass bits
};

// The lines of one session in file order.
struct TSession {
  std::span<const TLogLine> lines;
  // Where the memory the lines lie in ends: bytes up to there may be read
  // past a line's end. Null when that is not known.
  const char* readableEnd = nullptr;

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(lines.size()); }
  std::string_view Line(std::int32_t i) const noexcept {
    const TLogLine& line = lines[static_cast<std::size_t>(i)];
    return {line.text, line.size};
  }
  std::uint16_t Classes(std::int32_t i) const noexcept {
    return lines[static_cast<std::size_t>(i)].classes;
  }
  bool Has(std::int32_t i, std::uint16_t text) const noexcept { return (Classes(i) & text) != 0; }
};

// Index of the first line at `start` or later containing the text, or -1.
inline std::int32_t FindLineFrom(const TSession& s, std::uint16_t text,
                                 std::int32_t start) noexcept {
  for (std::int32_t i = start < 0 ? 0 : start; i < s.Count(); ++i) {
    if (s.Has(i, text)) return i;
  }
  return -1;
}
// Index of the first line containing the text, or -1.
inline std::int32_t FindLine(const TSession& s, std::uint16_t text) noexcept {
  return FindLineFrom(s, text, 0);
}
// Index of the last line containing the text, or -1.
inline std::int32_t FindLastLine(const TSession& s, std::uint16_t text) noexcept {
  for (std::int32_t i = s.Count(); i-- > 0;) {
    if (s.Has(i, text)) return i;
  }
  return -1;
}
// Index of the first line at `start` or later containing both the fixed text
// and text2, or -1.
inline std::int32_t FindLineBothFrom(const TSession& s, std::uint16_t text1, std::string_view text2,
                                     std::int32_t start) noexcept {
  for (std::int32_t i = FindLineFrom(s, text1, start); i != -1; i = FindLineFrom(s, text1, i + 1)) {
    if (Contains(s.Line(i), text2)) return i;
  }
  return -1;
}

}  // namespace converter
