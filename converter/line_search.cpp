/*
 * Searches single lines and spans of lines for fixed texts. The upper-casing tests fold the line
 * one character at a time as they compare, so no copy is made, and rest on FindUpper. The span
 * searches return a zero-based index, or -1 when no line matches.
 */
#include "converter/line_search.h"

#include <algorithm>

namespace converter {
namespace {

char Upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Only the line is folded, so text must already be upper case. The caller keeps at <= line.size(),
// or the subtraction would wrap.
bool EqualsUpper(std::string_view line, std::size_t at, std::string_view text) noexcept {
  if (line.size() - at < text.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (Upper(line[at + k]) != text[k]) return false;
  }
  return true;
}

// The first position at which the upper-cased line holds text, looking at
// positions up to `last` only.
std::size_t FindUpper(std::string_view line, std::string_view text, std::size_t last) noexcept {
  if (text.empty() || line.size() < text.size()) return std::string_view::npos;
  // Cannot wrap, as a text longer than the line has already returned. Both bounds are inclusive:
  // 10 characters and a text of 4 allow starts 0 to 6.
  const std::size_t end = std::min(last, line.size() - text.size());
  for (std::size_t at = 0; at <= end; ++at) {
    if (EqualsUpper(line, at, text)) return at;
  }
  return std::string_view::npos;
}

}  // namespace

// Columns count from 1, and the first occurrence must be the one there: "ab" in "abab" is at
// column 1 but not at column 3.
bool AtColumn(std::string_view line, std::string_view text, std::size_t column) noexcept {
  const std::size_t at = column - 1;
  if (text.empty() || line.size() < at || line.size() - at < text.size()) return false;
  if (line.compare(at, text.size(), text) != 0) return false;
  // No earlier occurrence: it would end before at + text.size() - 1.
  return line.substr(0, at + text.size() - 1).find(text) == std::string_view::npos;
}

bool AtColumnUpper(std::string_view line, std::string_view text, std::size_t column) noexcept {
  return FindUpper(line, text, column - 1) == column - 1;
}

bool ContainsUpper(std::string_view line, std::string_view text) noexcept {
  return FindUpper(line, text, std::string_view::npos) != std::string_view::npos;
}

std::int32_t FindLine(TLineSpan lines, std::string_view text) noexcept {
  return FindLineFrom(lines, text, 0);
}

std::int32_t FindLastLine(TLineSpan lines, std::string_view text) noexcept {
  // The index is unsigned, so it is tested before it is decremented; an empty span never enters
  // the loop.
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (Contains(lines[i], text)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t FindLineFrom(TLineSpan lines, std::string_view text, std::int32_t start) noexcept {
  // A negative start means the first line; one past the end finds nothing.
  for (std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start); i < lines.size(); ++i) {
    if (Contains(lines[i], text)) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::int32_t FindLineBothFrom(TLineSpan lines, std::string_view text1, std::string_view text2,
                              std::int32_t start) noexcept {
  for (std::size_t i = start < 0 ? 0 : static_cast<std::size_t>(start); i < lines.size(); ++i) {
    // Both texts must stand in the same line, in either order.
    if (Contains(lines[i], text1) && Contains(lines[i], text2)) {
      return static_cast<std::int32_t>(i);
    }
  }
  return -1;
}

}  // namespace converter
