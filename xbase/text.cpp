#include "xbase/text.h"

#include <cstddef>
#include <cstdint>

namespace xbase {

namespace {

// The same walk as LastDelimPos without the 32-bit position, so that
// FileNameOfPath has no length limit.
std::size_t LastDelimIndex(std::string_view delims, std::string_view text) {
  // A set of 256 bits: cheap to make for every call, where file names are
  // taken from every transfer line of a log.
  std::uint64_t stops[4] = {1, 0, 0, 0};
  for (const char c : delims) {
    const auto b = static_cast<unsigned char>(c);
    stops[b >> 6] |= std::uint64_t{1} << (b & 63u);
  }
  for (std::size_t pos = text.size(); pos > 0; --pos) {
    const auto b = static_cast<unsigned char>(text[pos - 1]);
    if (((stops[b >> 6] >> (b & 63u)) & 1u) != 0) return pos;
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
