#include "support/text.h"

#include <cstddef>
#include <cstdint>

namespace support {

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

std::string DirOfPath(std::string_view path) {
  std::size_t i = path.size();  // 1-based position of the last delimiter, 0 for none
  while (i > 0 && !PathDelims.Contains(static_cast<unsigned char>(path[i - 1]))) --i;
  if (i == 0) return {};
  if (i == 1) return std::string(path.substr(0, 1));
  if (path[i - 1] == '\\') {
    // A drive root keeps its backslash, or "C:\" would read as "C:", the
    // current directory of drive C.
    if (path[i - 2] == ':') return std::string(path.substr(0, i));
    return std::string(path.substr(0, i - 1));
  }
  return std::string(path.substr(0, i));
}

std::string CenterStr(std::string_view text, char fill, std::uint16_t width) {
  if (width <= text.size()) return std::string(text);
  std::string result(width, fill);
  result.replace((width - text.size()) / 2, text.size(), text);
  return result;
}

std::string_view ExtractWordView(std::uint16_t n, std::string_view text,
                                 const TCharSet& delims) noexcept {
  const std::size_t length = text.size();
  std::size_t pos = 0;
  std::uint16_t count = 0;
  while (pos < length && count != n) {
    while (pos < length && delims.Contains(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos < length) ++count;
    const std::size_t start = pos;
    while (pos < length && !delims.Contains(static_cast<unsigned char>(text[pos]))) ++pos;
    if (count == n) return text.substr(start, pos - start);
  }
  return {};
}

std::string ExtractWord(std::uint16_t n, std::string_view text, const TCharSet& delims) {
  return std::string(ExtractWordView(n, text, delims));
}

}  // namespace support
