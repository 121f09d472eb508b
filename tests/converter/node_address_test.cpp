#include <gtest/gtest.h>

#include <string>

#include "converter/rules/node_address.h"

namespace converter {
namespace {

TEST(StrToIntOr0, Table) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", 0},
      {"678", 678},
      {"  678", 678},  // leading blanks are skipped
      {"\t678", 0},    // other white space is not
      {"678 ", 0},     // nor is a trailing blank
      {"678a", 0},
      {"+5", 5},
      {"-1", -1},
      {"--1", 0},
      {"-", 0},
      {"+", 0},
      {"   ", 0},
      {"", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", 0},
      {"0000000000000000000012", 12},
      {"99999999999999999999", 0},
      {"$10", 16},
      {"0x10", 16},
      {"0X1f", 31},
      {"x10", 16},
      {"X10", 16},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"-$80000000", -2147483647 - 1},
      {"$100000000", 0},
      {"$", 0},
      {"0x", 0},
      {"$1g", 0},
      {"1,234", 0},
      {std::string("12\0abc", 6), 12},  // nothing after a NUL is looked at
      {std::string("\0", 1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToIntOr0(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseNodeAddress, Table) {
  struct Case {
    const char* text;
    std::uint16_t zone, net, node, point;
  };
  const Case cases[] = {
      {"2:345/678.9@homenet", 2, 345, 678, 9},
      {"2:345/678", 2, 345, 678, 0},
      {"345/678", 0, 345, 678, 0},
      {"678", 0, 0, 678, 0},
      {"2:345", 2, 0, 0, 0},  // the node piece is the whole text, no number
      {"2:345/678.9.1", 2, 345, 678, 0},
      {"2:70000/1", 2, 4464, 1, 0},
      {"2:345/-1", 2, 345, 65535, 0},
      {"2:345/$10.0x10", 2, 345, 16, 16},
      {"2:345/678a", 2, 345, 0, 0},
      {"1/2:3", 0, 0, 0, 0},      // the slash before the colon: no net; node "2:3"
      {"2:345.7/8", 2, 0, 0, 0},  // the full stop before the slash: no node, point "7/8"
      {".5", 0, 0, 0, 5},
      {"2:5020/1234.0@fido@net", 2, 5020, 1234, 0},
      // Numbers of nine digits and of ten, leading zeros, empty numbers.
      {"123456789:2/3.4", 52501, 2, 3, 4},
      {"1234567890:2/3.4", 722, 2, 3, 4},
      {"0002:0345/0678.0009", 2, 345, 678, 9},
      {":345/678.9", 0, 345, 678, 9},
      {"2:/678", 2, 0, 678, 0},
      {"2:345/.9", 2, 345, 0, 9},
      {"2:345/678.", 2, 345, 678, 0},
      {"2:345/678.9:1", 2, 345, 678, 0},
  };
  for (const Case& c : cases) {
    std::uint16_t zone = 7, net = 7, node = 7, point = 7;
    ParseNodeAddress(c.text, zone, net, node, point);
    EXPECT_EQ(zone, c.zone) << c.text;
    EXPECT_EQ(net, c.net) << c.text;
    EXPECT_EQ(node, c.node) << c.text;
    EXPECT_EQ(point, c.point) << c.text;
  }
}

TEST(ParseNodeAddress, EmptyAddressWritesNothing) {
  for (const char* text : {"", "@fidonet"}) {
    std::uint16_t zone = 1, net = 2, node = 3, point = 4;
    ParseNodeAddress(text, zone, net, node, point);
    EXPECT_EQ(zone, 1);
    EXPECT_EQ(net, 2);
    EXPECT_EQ(node, 3);
    EXPECT_EQ(point, 4);
  }
}

}  // namespace
}  // namespace converter
