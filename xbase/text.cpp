#include "xbase/text.h"

#include <array>
#include <cstddef>

namespace xbase {

namespace {

// The same walk as LastDelimPos without the 32-bit position, so that
// FileNameOfPath has no length limit.
std::size_t LastDelimIndex(std::string_view delims, std::string_view text) {
  std::array<bool, 256> stops{};
  stops[0] = true;
  for (const char c : delims) stops[static_cast<unsigned char>(c)] = true;
  for (std::size_t pos = text.size(); pos > 0; --pos) {
    if (stops[static_cast<unsigned char>(text[pos - 1])]) return pos;
  }
  return 0;
}

}  // namespace

int32_t LastDelimPos(std::string_view delims, std::string_view text) {
  return static_cast<int32_t>(LastDelimIndex(delims, text));
}

std::string FileNameOfPath(std::string_view path) {
  return std::string(path.substr(LastDelimIndex("\\:", path)));
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return result;
}

}  // namespace xbase
