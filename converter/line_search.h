// Searches over the lines of one session, and the text tests the session
// rules are written in.
//
// A line "contains" a text when the text occurs anywhere in it; it has a text
// "at column N" (from 1) when the first occurrence begins there, a later one
// not counting. Bytes compare exactly; an empty text is contained in no line.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace converter {

using TLineSpan = std::span<const std::string_view>;

inline bool Contains(std::string_view line, std::string_view text) noexcept {
  return !text.empty() && line.find(text) != std::string_view::npos;
}

// The first occurrence of text begins at 1-based column `column`.
bool AtColumn(std::string_view line, std::string_view text, std::size_t column) noexcept;

// The same test on the line upper-cased (a-z to A-Z); text is upper-case.
bool AtColumnUpper(std::string_view line, std::string_view text, std::size_t column) noexcept;

// True when the line upper-cased contains text (which is upper-case).
bool ContainsUpper(std::string_view line, std::string_view text) noexcept;

// Index of the first line containing text, or -1.
std::int32_t FindLine(TLineSpan lines, std::string_view text) noexcept;
// Index of the last line containing text, or -1.
std::int32_t FindLastLine(TLineSpan lines, std::string_view text) noexcept;
// Index of the first line at `start` or later containing text, or -1.
std::int32_t FindLineFrom(TLineSpan lines, std::string_view text, std::int32_t start) noexcept;
// Index of the first line at `start` or later containing both texts, or -1.
std::int32_t FindLineBothFrom(TLineSpan lines, std::string_view text1, std::string_view text2,
                              std::int32_t start) noexcept;

}  // namespace converter
