// StrToIntOr0 over arbitrary text, against a second reading of the same
// rule built on std::from_chars: blanks, an optional sign, then decimal
// digits within the signed 32-bit range, or a hexadecimal mark and up to
// FFFFFFFF in hexadecimal digits that a minus sign negates; nothing after
// the digits but the end of the text or a NUL; any other text reads as 0.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "converter/rules/node_address.h"
#include "fuzz/fuzz_check.h"

namespace {

bool IsDigitIn(char c, int base) {
  if (c >= '0' && c <= '9') return true;
  return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

std::int32_t Expected(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string_view rest = text.substr(i);
  int base = 10;
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    base = 16;
    rest.remove_prefix(2);
  } else if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    base = 16;
    rest.remove_prefix(1);
  }
  // from_chars would take a sign of its own; the rule allows none here.
  if (rest.empty() || !IsDigitIn(rest[0], base)) return 0;
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
  if (error != std::errc() || end != rest.data() + rest.size()) return 0;
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFu) return 0;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (magnitude > (negative ? 2147483648u : 2147483647u)) return 0;
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::int32_t value = converter::StrToIntOr0(text);
  FUZZ_CHECK(value == Expected(text));
  // The decimal text of any value reads back as that value.
  FUZZ_CHECK(converter::StrToIntOr0(std::to_string(value)) == value);
  return 0;
}
