// Numbers and FidoNet node addresses as the logs write them.
#pragma once

#include <cstdint>
#include <string_view>

namespace converter {

// The signed 32-bit value of a text, or 0 for any text that is no number.
// A number is: blanks (code 32 only), an optional sign, then decimal digits
// within the signed 32-bit range, or a hexadecimal mark ('$', 'x', 'X', "0x",
// "0X") and hexadecimal digits up to FFFFFFFF, read as a signed 32-bit value
// that a minus sign negates; then nothing up to the end of the text or its
// first NUL.
std::int32_t StrToIntOr0(std::string_view text) noexcept;

// Splits zone:net/node.point@domain into its four numbers, each kept to its
// low 16 bits. When the text less its domain is empty, nothing is written.
void ParseNodeAddress(std::string_view text, std::uint16_t& zone, std::uint16_t& net,
                      std::uint16_t& node, std::uint16_t& point) noexcept;

}  // namespace converter
