#include "converter/rules/text_tests.h"

#include <cstring>

namespace converter {
namespace {

char Upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool EqualsUpper(std::string_view line, std::size_t at, std::string_view text) noexcept {
  if (at > line.size() || line.size() - at < text.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (Upper(line[at + k]) != text[k]) return false;
  }
  return true;
}

// The first position at which the upper-cased line holds text.
std::size_t FindUpper(std::string_view line, std::string_view text) noexcept {
  if (text.empty() || line.size() < text.size()) return std::string_view::npos;
  const std::size_t end = line.size() - text.size();
  // Two bytes are looked at before the rest.
  const char first = text[0];
  const char second = text.size() > 1 ? text[1] : '\0';
  for (std::size_t at = 0; at <= end; ++at) {
    if (Upper(line[at]) == first && (text.size() == 1 || Upper(line[at + 1]) == second) &&
        EqualsUpper(line, at, text)) {
      return at;
    }
  }
  return std::string_view::npos;
}

template <bool upper>
bool StandsBeforeAs(std::string_view line, std::string_view text, std::size_t at) noexcept {
  // Only where the text's second byte stands (its first is mostly a blank,
  // which the timestamp has too) is the rest compared; memchr finds those
  // places, as the line upper-cased has them.
  const std::size_t k = text.size() > 1 ? 1 : 0;
  const char c = text[k];
  const char small = upper && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  const char* const from = line.data() + k;
  for (const char byte : {c, small}) {
    for (const void* p = std::memchr(from, byte, at); p != nullptr;) {
      const auto j = static_cast<std::size_t>(static_cast<const char*>(p) - from);
      if (upper ? EqualsUpper(line, j, text)
                : std::memcmp(line.data() + j, text.data(), text.size()) == 0) {
        return true;
      }
      p = j + 1 < at ? std::memchr(from + j + 1, byte, at - j - 1) : nullptr;
    }
    if (small == c) break;
  }
  return false;
}

}  // namespace

bool StandsBefore(std::string_view line, std::string_view text, std::size_t at,
                  bool upper) noexcept {
  return upper ? StandsBeforeAs<true>(line, text, at) : StandsBeforeAs<false>(line, text, at);
}

bool AtColumnUpper(std::string_view line, std::string_view text, std::size_t column) noexcept {
  const std::size_t at = column - 1;
  if (text.empty() || !EqualsUpper(line, at, text)) return false;
  return !StandsBefore(line, text, at, true);
}

bool ContainsUpper(std::string_view line, std::string_view text) noexcept {
  // Upper-casing leaves every byte that is no small letter as it is, so a
  // text that starts with one is found where that byte stands.
  if (!text.empty() && (text[0] < 'A' || text[0] > 'Z')) {
    for (std::size_t at = line.find(text[0]); at != std::string_view::npos;
         at = line.find(text[0], at + 1)) {
      if (EqualsUpper(line, at, text)) return true;
    }
    return false;
  }
  return FindUpper(line, text) != std::string_view::npos;
}

}  // namespace converter
