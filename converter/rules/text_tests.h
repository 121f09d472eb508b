// The tests the session rules are written in.
//
// A line "contains" a text when the text occurs anywhere in it; it has a text
// "at column N" (from 1) when the first occurrence begins there, a later one
// not counting. Bytes compare exactly, or with the line upper-cased (a-z to
// A-Z) against an upper-case text; an empty text is contained in no line.
#pragma once

#include <cstddef>
#include <string_view>

#include "converter/texts/session_texts.h"

namespace converter {

inline bool Contains(std::string_view line, std::string_view text) noexcept {
  return !text.empty() && line.find(text) != std::string_view::npos;
}

// Whether text (upper-cased line: upper-case text) also stands in the line
// at a place before `at`, where it stands too.
bool StandsBefore(std::string_view line, std::string_view text, std::size_t at,
                  bool upper) noexcept;

// The first occurrence of text begins at 1-based column `column`. Every line
// goes through this for the framing texts, hence inline: most lines differ
// at the column's first byte or two.
inline bool AtColumn(std::string_view line, std::string_view text, std::size_t column) noexcept {
  const std::size_t at = column - 1;
  if (text.empty() || line.size() < at || line.size() - at < text.size()) return false;
  if (line.compare(at, text.size(), text) != 0) return false;
  return !StandsBefore(line, text, at, false);
}

// The same test on the line upper-cased; text is upper-case.
bool AtColumnUpper(std::string_view line, std::string_view text, std::size_t column) noexcept;

// True when the line upper-cased contains text (which is upper-case).
bool ContainsUpper(std::string_view line, std::string_view text) noexcept;

// The test of one of the table's texts as the table says it is made:
// anywhere or at its column, in the line as read or upper-cased. The text is
// a template argument, so that the test compiles to one of the four above
// with the text's bytes and size as constants.
template <const TSessionText& text>
inline bool Holds(std::string_view line) noexcept {
  if constexpr (text.column == 0) {
    return text.upper ? ContainsUpper(line, text.text) : Contains(line, text.text);
  } else {
    return text.upper ? AtColumnUpper(line, text.text, text.column)
                      : AtColumn(line, text.text, text.column);
  }
}

// At most `most` bytes of the line from 1-based column `column`; empty when
// the line ends before it.
inline std::string_view Field(std::string_view line, std::size_t column,
                              std::size_t most = std::string_view::npos) noexcept {
  return column - 1 >= line.size() ? std::string_view() : line.substr(column - 1, most);
}

}  // namespace converter
