/*
 * Cuts the directory from a path, centres text and picks the n-th delimited word; ExtractWord
 * copies what ExtractWordView finds as a view into the caller's text.
 */
#include "mstring/text.h"

#include <cstddef>

namespace mstring {

std::string DirOfPath(std::string_view path) {
  std::size_t i = path.size();  // 1-based position of the last delimiter, 0 for none
  while (i > 0 && !PathDelims.Contains(static_cast<unsigned char>(path[i - 1]))) --i;
  if (i == 0) return {};
  // A lone leading delimiter is the whole directory, and returning here keeps path[i - 2] below in
  // range.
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
  // An odd gap leaves the extra fill on the right: "abcd" in width 7 gets 1 before, 2 after.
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
    // A run of delimiters counts once and trailing ones add no word: with ',' as delimiter,
    // "a,,b," has two.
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

}  // namespace mstring
