#include "converter/rules/node_address.h"

namespace converter {
namespace {

int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The piece of `text` from 1-based column `from` (from column 1 when it lies
// below), at most `count` characters; empty when count is not positive or
// from lies past the end.
std::string_view Piece(std::string_view text, std::int64_t from, std::int64_t count) noexcept {
  if (from < 1) from = 1;
  if (count <= 0 || from > static_cast<std::int64_t>(text.size())) return {};
  return text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

std::uint16_t Low16(std::string_view piece) noexcept {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(StrToIntOr0(piece)));
}

}  // namespace

std::int32_t StrToIntOr0(std::string_view text) noexcept {
  // Most texts are a few plain digits: no sign, no blank, no NUL.
  if (!text.empty() && text.size() <= 9) {
    std::int32_t value = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[i]) - '0');
      if (digit > 9) break;
      value = value * 10 + static_cast<std::int32_t>(digit);
    }
    if (i == text.size()) return value;
  }
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    text = text.substr(0, nul);
  }
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i == n) return 0;

  const bool hex = text[i] == '$' || text[i] == 'x' || text[i] == 'X' ||
                   (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X'));
  if (hex) {
    i += text[i] == '0' ? std::size_t{2} : std::size_t{1};
    if (i == n) return 0;
    std::uint64_t value = 0;
    for (; i < n; ++i) {
      const int digit = HexDigit(text[i]);
      if (digit < 0) return 0;
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return 0;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }

  std::int64_t value = 0;
  for (; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL) return 0;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return 0;
  return static_cast<std::int32_t>(value);
}

namespace {

// The plain form zone:net/node[.point][@domain], each number 1 to 9 digits:
// its numbers in one pass, as the pieces below would give them. False for
// any other text.
bool ParsePlainAddress(std::string_view text, std::uint16_t& zone, std::uint16_t& net,
                       std::uint16_t& node, std::uint16_t& point) noexcept {
  std::size_t at = 0;
  const auto number = [&](std::uint32_t& value) {
    const std::size_t from = at;
    value = 0;
    for (; at < text.size() && at - from < 10; ++at) {
      const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[at]) - '0');
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    return at > from && at - from <= 9;
  };
  const auto divider = [&](char c) { return at < text.size() && text[at] == c && (++at, true); };
  const auto ends = [&] { return at == text.size() || text[at] == '@'; };
  std::uint32_t z = 0, n = 0, f = 0, p = 0;
  if (!(number(z) && divider(':') && number(n) && divider('/') && number(f))) return false;
  if (!ends() && !(divider('.') && number(p) && ends())) return false;
  zone = static_cast<std::uint16_t>(z);
  net = static_cast<std::uint16_t>(n);
  node = static_cast<std::uint16_t>(f);
  point = static_cast<std::uint16_t>(p);
  return true;
}

}  // namespace

void ParseNodeAddress(std::string_view text, std::uint16_t& zone, std::uint16_t& net,
                      std::uint16_t& node, std::uint16_t& point) noexcept {
  if (ParsePlainAddress(text, zone, net, node, point)) return;
  // The domain after '@' is no part of the address; the first ':', '/' and
  // '.' before it divide the rest (1-based columns, 0 for none).
  std::int64_t a = 0, b = 0, d = 0;
  std::size_t length = 0;
  for (; length < text.size() && text[length] != '@'; ++length) {
    const auto column = static_cast<std::int64_t>(length) + 1;
    switch (text[length]) {
      case ':':
        if (a == 0) a = column;
        break;
      case '/':
        if (b == 0) b = column;
        break;
      case '.':
        if (d == 0) d = column;
        break;
      default:
        break;
    }
  }
  text = text.substr(0, length);
  if (text.empty()) return;
  const auto rest = static_cast<std::int64_t>(text.size());

  zone = Low16(Piece(text, 1, a - 1));
  net = Low16(Piece(text, a + 1, b - a - 1));
  if (d == 0) {
    node = Low16(Piece(text, b + 1, rest));
    point = 0;
  } else {
    node = Low16(Piece(text, b + 1, d - b - 1));
    point = Low16(Piece(text, d + 1, rest));
  }
}

}  // namespace converter
