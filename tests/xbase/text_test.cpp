#include "xbase/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace std::string_literals;

TEST(TextTest, LastDelimPosFindsTheLastDelimiterOrNul) {
  const struct {
    std::string delims;
    std::string text;
    int32_t pos;
  } kCases[] = {
      {"\\:", "C:\\LOGS\\IP.LOG", 8},
      {"\\:", "C:IP.LOG", 2},
      {"\\:", "IP.LOG", 0},
      {"\\:", "", 0},
      {"\\:", "C:\\LOGS\\", 8},
      {"ab", "xxa", 3},
      {"/", "a/b/c", 4},
      {"", "abc", 0},
      // A NUL stops the walk whatever the delimiters are.
      {"", "ab\0cd"s, 3},
      {"\\", "a\\b\0c"s, 4},
      {"\xE9", "x\xE9y", 2},
  };
  for (const auto& k : kCases) {
    EXPECT_EQ(xbase::LastDelimPos(k.delims, k.text), k.pos) << k.text;
  }
}

TEST(TextTest, FileNameOfPathIsWhatFollowsTheLastBackslashColonOrNul) {
  const struct {
    std::string path;
    std::string name;
  } kCases[] = {
      {"C:\\LOGS\\IP.LOG", "IP.LOG"}, {"C:IP.LOG", "IP.LOG"},
      {"IP.LOG", "IP.LOG"},           {"C:\\LOGS\\", ""},
      {"\\IP.LOG", "IP.LOG"},         {"", ""},
      {"LOGS/IP.LOG", "LOGS/IP.LOG"}, {"A\0B"s, "B"},
  };
  for (const auto& k : kCases) EXPECT_EQ(xbase::FileNameOfPath(k.path), k.name) << k.path;
}

TEST(TextTest, UpperAsciiChangesOnlyAToZ) {
  const struct {
    std::string text;
    std::string upper;
  } kCases[] = {
      {"", ""},         {"/useutc", "/USEUTC"},           {"azAZ09", "AZAZ09"},
      {"`{@[", "`{@["}, {"\xE0\xFF\x80", "\xE0\xFF\x80"}, {"a\0b"s, "A\0B"s},
  };
  for (const auto& k : kCases) EXPECT_EQ(xbase::UpperAscii(k.text), k.upper) << k.text;
}

}  // namespace
