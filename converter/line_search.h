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

#include "converter/line_class.h"

namespace converter {

// The lines of one session in file order, each with the texts it contains.
struct TSession {
  std::span<const std::string_view> lines;
  std::span<const std::uint16_t> classes;

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(lines.size()); }
  std::string_view Line(std::int32_t i) const noexcept {
    return lines[static_cast<std::size_t>(i)];
  }
  bool Has(std::int32_t i, std::uint16_t text) const noexcept {
    return (classes[static_cast<std::size_t>(i)] & text) != 0;
  }
};

// A session of lines classified here, for callers that hold bare lines.
class TClassifiedSession {
 public:
  explicit TClassifiedSession(std::span<const std::string_view> lines);
  TSession View() const noexcept { return {lines_, classes_}; }

 private:
  std::span<const std::string_view> lines_;
  std::vector<std::uint16_t> classes_;
};

inline bool Contains(std::string_view line, std::string_view text) noexcept {
  return !text.empty() && line.find(text) != std::string_view::npos;
}

// The first occurrence of text begins at 1-based column `column`. Every line
// goes through this for the framing texts, hence inline.
inline bool AtColumn(std::string_view line, std::string_view text, std::size_t column) noexcept {
  const std::size_t at = column - 1;
  if (text.empty() || line.size() < at || line.size() - at < text.size()) return false;
  // The texts tested at a column start with the blank after the timestamp:
  // most lines fail on the byte after it, so test that before the rest.
  const std::size_t probe = text.size() > 1 ? 1 : 0;
  if (line[at + probe] != text[probe] || line.compare(at, text.size(), text) != 0) return false;
  // No earlier occurrence, one that starts before `at`. The place before it
  // is mostly the timestamp, where the texts' first two bytes seldom stand.
  for (std::size_t j = 0; j < at; ++j) {
    if (line[j] == text[0] && (text.size() == 1 || line[j + 1] == text[1]) &&
        line.compare(j, text.size(), text) == 0) {
      return false;
    }
  }
  return true;
}

// The same test on the line upper-cased (a-z to A-Z); text is upper-case.
bool AtColumnUpper(std::string_view line, std::string_view text, std::size_t column) noexcept;

// True when the line upper-cased contains text (which is upper-case).
bool ContainsUpper(std::string_view line, std::string_view text) noexcept;

// Index of the first line containing the text, or -1.
std::int32_t FindLine(const TSession& s, std::uint16_t text) noexcept;
// Index of the last line containing the text, or -1.
std::int32_t FindLastLine(const TSession& s, std::uint16_t text) noexcept;
// Index of the first line at `start` or later containing the text, or -1.
std::int32_t FindLineFrom(const TSession& s, std::uint16_t text, std::int32_t start) noexcept;
// Index of the first line at `start` or later containing both the fixed text
// and text2, or -1. `usualAt`, when given, is the index at which text2 most
// often stands in such a line: looked at before the line is searched.
std::int32_t FindLineBothFrom(const TSession& s, std::uint16_t text1, std::string_view text2,
                              std::int32_t start,
                              std::size_t usualAt = std::string_view::npos) noexcept;

}  // namespace converter
