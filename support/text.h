// Text and path routines on byte strings. Positions count from 1 and 0
// means none; bytes are compared as unsigned codes and nothing depends on a
// locale. Texts of any length are handled: no position or length is kept in
// 16 bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/char_set.h"

namespace support {

// The position of the last character of text that occurs in delims or has
// code 0 (a NUL always ends a name, whatever the delimiters); 0 for none.
// Texts are shorter than 2 GiB.
int32_t LastDelimPos(std::string_view delims, std::string_view text);

// What follows the last backslash, colon or NUL of a DOS path: the whole path
// when there is none, empty when the path ends with one.
std::string FileNameOfPath(std::string_view path);

// a to z turned into A to Z; every other byte, 128 and up included, as is.
std::string UpperAscii(std::string_view text);

// The English month abbreviations in calendar order; month m starts at the
// 0-based offset 3 * (m - 1).
inline constexpr std::string_view MonthAbbrevs = "JanFebMarAprMayJunJulAugSepOctNovDec";

// The characters that end a directory in a DOS path: backslash, colon, NUL.
inline constexpr TCharSet PathDelims{std::string_view("\\:\0", 3)};

// The directory part of a DOS path without its trailing backslash, except at
// a drive root ("C:\") or the root alone ("\"); empty when there is none.
std::string DirOfPath(std::string_view path);

// The text centred in width bytes of fill, the odd fill byte on the right; the
// text itself, never cut, when it is as long as the width or longer.
std::string CenterStr(std::string_view text, char fill, std::uint16_t width);

// Word n (from 1) of the text, a word being a maximal run of bytes outside
// delims; empty when n is 0 or the text has fewer words. The view points into
// text.
std::string_view ExtractWordView(std::uint16_t n, std::string_view text,
                                 const TCharSet& delims) noexcept;

// ExtractWordView as a string of its own.
std::string ExtractWord(std::uint16_t n, std::string_view text, const TCharSet& delims);

}  // namespace support
