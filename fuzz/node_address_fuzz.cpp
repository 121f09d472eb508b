// ParseNodeAddress over arbitrary text.
//
// Properties: a text that is empty before its '@' leaves the four numbers as
// they were; the domain takes no part in the numbers; and the address
// written back as zone:net/node.point parses to the same four numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "converter/rules/node_address.h"
#include "fuzz/fuzz_check.h"

namespace {

struct Address {
  std::uint16_t Zone = 0xA5A5, Net = 0xA5A5, Node = 0xA5A5, Point = 0xA5A5;
  bool operator==(const Address&) const = default;
};

Address Parse(std::string_view text) {
  Address a;
  converter::ParseNodeAddress(text, a.Zone, a.Net, a.Node, a.Point);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const Address parsed = Parse(text);
  const std::string_view bare = std::string_view(text).substr(0, text.find('@'));
  if (bare.empty()) {
    FUZZ_CHECK(parsed == Address{});
    return 0;
  }
  FUZZ_CHECK(Parse(bare) == parsed);
  const std::string written = std::to_string(parsed.Zone) + ":" + std::to_string(parsed.Net) + "/" +
                              std::to_string(parsed.Node) + "." + std::to_string(parsed.Point);
  FUZZ_CHECK(Parse(written) == parsed);
  FUZZ_CHECK(Parse(written + "@" + text) == parsed);
  return 0;
}
