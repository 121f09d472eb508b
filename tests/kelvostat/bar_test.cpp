#include "kelvostat/bar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvostat {
namespace {

// A stacked bar is as long as the bar of its sum, and a part of any amount
// at all shows unless the parts before it end on the same mark.
TEST(Bar, StackedPartsEndWhereTheirSumsDo) {
  const std::string_view glyphs[] = {"#", "=", "-"};
  struct Case {
    std::vector<std::uint64_t> parts;
    std::uint64_t most;
    const char* bar;
  };
  const Case cases[] = {
      {{10}, 10, "##########"},
      {{1}, 1000, "#"},
      {{0}, 10, ""},
      {{0}, 0, ""},
      {{5, 5}, 10, "#####====="},
      {{0, 3}, 10, "==="},
      {{1, 1, 1}, 1000, "#"},
      {{100, 1}, 1000, "#="},
      {{2, 2, 2}, 12, "##==-"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StackedBar(c.parts, c.most, 10, std::span(glyphs, c.parts.size())), c.bar) << c.bar;
    std::uint64_t sum = 0;
    for (const std::uint64_t part : c.parts) sum += part;
    EXPECT_EQ(std::string(c.bar).size(), Bar(sum, c.most, 10).size()) << c.bar;
  }
}

}  // namespace
}  // namespace kelvostat
