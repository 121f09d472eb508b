// Byte-string routines for paths and switches. Positions count from 1 and 0
// means none; bytes are compared as unsigned codes, never through a locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

// The position of the last character of text that occurs in delims or has
// code 0 (a NUL always ends a name, whatever the delimiters); 0 for none.
// Texts are shorter than 2 GiB.
int32_t LastDelimPos(std::string_view delims, std::string_view text);

// What follows the last backslash, colon or NUL of a DOS path: the whole path
// when there is none, empty when the path ends with one.
std::string FileNameOfPath(std::string_view path);

// a to z turned into A to Z; every other byte, 128 and up included, as is.
std::string UpperAscii(std::string_view text);

}  // namespace xbase
