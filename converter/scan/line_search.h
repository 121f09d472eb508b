// Searches over the lines of one session, and the text tests the session
// rules are written in.
//
// A line "contains" a text when the text occurs anywhere in it; it has a text
// "at column N" (from 1) when the first occurrence begins there, a later one
// not counting. Bytes compare exactly; an empty text is contained in no line.
//
// The searches take the session with each line's classification
// (line_class.h), so a search for one of the fixed texts looks at the bits,
// not at the bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "converter/scan/line_class.h"
#include "converter/scan/line_scan.h"

namespace converter {

// The lines of one session in file order, each with the texts it contains:
// the scanned lines of the log themselves, or a copy of them.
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

// A session of lines classified here, for callers that hold bare lines.
class TClassifiedSession {
 public:
  explicit TClassifiedSession(std::span<const std::string_view> lines);
  // Lines with the classes given, for tests of the searches themselves.
  TClassifiedSession(std::span<const std::string_view> lines,
                     std::span<const std::uint16_t> classes);
  TSession View() const noexcept { return {lines_}; }

 private:
  std::vector<TLogLine> lines_;
};

inline bool Contains(std::string_view line, std::string_view text) noexcept {
  return !text.empty() && line.find(text) != std::string_view::npos;
}

// Whether text (upper-cased line: upper-case text) also stands in the line
// at a place before `at`, where it stands too. The place before it is
// mostly the timestamp, where the texts' first two bytes seldom stand.
bool StandsBefore(std::string_view line, std::string_view text, std::size_t at,
                  bool upper) noexcept;

// The first occurrence of text begins at 1-based column `column`. Every line
// goes through this for the framing texts, hence inline.
inline bool AtColumn(std::string_view line, std::string_view text, std::size_t column) noexcept {
  const std::size_t at = column - 1;
  if (text.empty() || line.size() < at || line.size() - at < text.size()) return false;
  if (line.compare(at, text.size(), text) != 0) return false;
  return !StandsBefore(line, text, at, false);
}

// The same test on the line upper-cased (a-z to A-Z); text is upper-case.
bool AtColumnUpper(std::string_view line, std::string_view text, std::size_t column) noexcept;

// True when the line upper-cased contains text (which is upper-case).
bool ContainsUpper(std::string_view line, std::string_view text) noexcept;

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
// and text2, or -1. `usualAt`, when given, is the index at which text2 most
// often stands in such a line: looked at before the line is searched.
std::int32_t FindLineBothFrom(const TSession& s, std::uint16_t text1, std::string_view text2,
                              std::int32_t start,
                              std::size_t usualAt = std::string_view::npos) noexcept;

}  // namespace converter
