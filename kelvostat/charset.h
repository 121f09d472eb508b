// The character sets of names: the 8-bit code pages nodelists are written
// in, read into UTF-8 once, and the sets each output is written in.
//
// Inside the program every text is UTF-8. The code pages are tables of their
// upper halves, the same on every system, so that a nodelist reads alike on
// POSIX and on Windows, where the C library has no iconv.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvostat {

enum class Charset { kCp437, kCp866, kCp850, kCp1251, kLatin1, kUtf8, kAscii };

// The set of a --charset name: cp437, cp866, cp850, cp1251, latin1, utf-8.
std::optional<Charset> CharsetNamed(std::string_view name) noexcept;
// The names --charset takes, for its help and its message.
inline constexpr std::string_view kCharsetNames = "cp437, cp866, cp850, cp1251, latin1, utf-8";

// The set of a locale's or a console's code set name ("UTF-8", "CP866",
// "ISO-8859-1", "ANSI_X3.4-1968"); ASCII for any other.
Charset CharsetOfCodeset(std::string_view codeset) noexcept;

// The bytes of a text in `from` as UTF-8. A byte the code page leaves
// undefined, and in UTF-8 a sequence that is none, become U+FFFD.
std::string ToUtf8(std::string_view bytes, Charset from);
// Valid UTF-8 of any bytes: ToUtf8(bytes, Charset::kUtf8).
inline std::string ValidUtf8(std::string_view bytes) {
  return ToUtf8(bytes, Charset::kUtf8);
}

// C0, DEL and C1: the characters that drive a terminal instead of showing.
constexpr bool IsControl(char32_t c) noexcept {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// A text of valid UTF-8 written in `to` for people to read: each control
// character and each character the set has not becomes '?', so that every
// character stays one column.
std::string ForDisplay(std::string_view utf8, Charset to);

// The columns a text of valid UTF-8 takes: one a character.
std::size_t DisplayWidth(std::string_view utf8) noexcept;

// The text cut to at most `width` columns; a text cut short ends in the mark
// ('~', or U+2026 when `ellipsis`) within the width.
std::string CutToWidth(std::string_view utf8, std::size_t width, bool ellipsis);

// Calls `each(code point, bytes of it)` for every character of valid UTF-8.
template <class Each>
void ForEachCharacter(std::string_view utf8, Each each) {
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const std::size_t length = lead < 0x80 ? 1 : (lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4));
    char32_t c = length == 1 ? char32_t{lead} : static_cast<char32_t>(lead & (0x7Fu >> length));
    for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3Fu);
    }
    each(c, utf8.substr(at, length));
    at += length;
  }
}

}  // namespace kelvostat
