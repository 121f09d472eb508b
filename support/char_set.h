// A set of 8-bit character codes, as the word splitters take their delimiters.
#pragma once

#include <cstdint>
#include <string_view>

namespace support {

class TCharSet {
 public:
  constexpr TCharSet() noexcept = default;
  // Every byte of members is in the set. A NUL belongs to it only when the
  // view's length counts it, as in std::string_view("\\:\0", 3).
  constexpr explicit TCharSet(std::string_view members) noexcept {
    for (const char c : members) Add(static_cast<unsigned char>(c));
  }

  constexpr void Add(unsigned char c) noexcept { bits_[c >> 6] |= std::uint64_t{1} << (c & 63u); }

  constexpr bool Contains(unsigned char c) const noexcept {
    return ((bits_[c >> 6] >> (c & 63u)) & 1u) != 0;
  }

 private:
  std::uint64_t bits_[4] = {0, 0, 0, 0};
};

}  // namespace support
