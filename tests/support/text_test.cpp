#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/char_set.h"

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
    EXPECT_EQ(support::LastDelimPos(k.delims, k.text), k.pos) << k.text;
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
  for (const auto& k : kCases) EXPECT_EQ(support::FileNameOfPath(k.path), k.name) << k.path;
}

TEST(TextTest, UpperAsciiChangesOnlyAToZ) {
  const struct {
    std::string text;
    std::string upper;
  } kCases[] = {
      {"", ""},         {"/useutc", "/USEUTC"},           {"azAZ09", "AZAZ09"},
      {"`{@[", "`{@["}, {"\xE0\xFF\x80", "\xE0\xFF\x80"}, {"a\0b"s, "A\0B"s},
  };
  for (const auto& k : kCases) EXPECT_EQ(support::UpperAscii(k.text), k.upper) << k.text;
}

}  // namespace

namespace support {
namespace {

bool Has(const TCharSet& set, int code) {
  return set.Contains(static_cast<unsigned char>(code));
}

TEST(CharSet, HoldsExactlyItsMembersOverAllCodes) {
  constexpr TCharSet set(std::string_view("\0 :\x7F\x80\xFF", 6));
  static_assert(set.Contains(static_cast<unsigned char>(':')));
  static_assert(!set.Contains(static_cast<unsigned char>(';')));
  for (int code = 0; code < 256; ++code) {
    const bool member =
        code == 0 || code == ' ' || code == ':' || code == 0x7F || code == 0x80 || code == 0xFF;
    EXPECT_EQ(Has(set, code), member) << code;
  }
  for (int code = 0; code < 256; ++code) EXPECT_FALSE(Has(TCharSet(), code)) << code;
}

TEST(DirOfPath, Table) {
  struct Case {
    std::string path;
    std::string dir;
  };
  const std::vector<Case> cases = {
      {"C:\\LOGS\\IP_*.LOG", "C:\\LOGS"},
      {"LOGS\\IP_*.LOG", "LOGS"},
      {"C:\\IP_*.LOG", "C:\\"},
      {"C:\\", "C:\\"},
      {"C:IP_*.LOG", "C:"},
      {"C:", "C:"},
      {"\\IP_*.LOG", "\\"},
      {"\\", "\\"},
      {":", ":"},
      {"LOGS\\", "LOGS"},
      {"C:\\LOGS\\", "C:\\LOGS"},
      {"\\\\SERVER\\SHARE\\IP.LOG", "\\\\SERVER\\SHARE"},
      {"IP_*.LOG", ""},
      {"", ""},
      // A slash is no DOS delimiter: only the colon counts here.
      {"C:/LOGS/IP.LOG", "C:"},
      // A NUL ends the directory like a colon, and stays in the result.
      {std::string("LOGS\0IP.LOG", 11), std::string("LOGS\0", 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(DirOfPath(c.path), c.dir) << c.path;
}

TEST(DirOfPath, PathsLongerThan65535Bytes) {
  const std::string deep(70000, 'd');
  EXPECT_EQ(DirOfPath(deep + "\\IP.LOG"), deep);
  EXPECT_EQ(DirOfPath("C:\\" + deep), "C:\\");
  EXPECT_EQ(DirOfPath(deep), "");
}

TEST(CenterStr, Table) {
  struct Case {
    std::string text;
    char fill;
    std::uint16_t width;
    std::string result;
  };
  const std::vector<Case> cases = {
      {"ab", '.', 5, ".ab.."},  // the odd fill byte goes right
      {"ab", '.', 4, ".ab."},
      {"ab", '.', 3, "ab."},
      {"ab", '.', 2, "ab"},    // as wide as the width: unchanged
      {"abc", '.', 2, "abc"},  // wider: never cut
      {"", '*', 3, "***"},
      {"", '*', 0, ""},
      {"x", '\xF9', 4, "\xF9x\xF9\xF9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CenterStr(c.text, c.fill, c.width), c.result) << c.text << " " << c.width;
  }
}

TEST(CenterStr, TextsLongerThan65535Bytes) {
  const std::string wide(70000, 'w');
  EXPECT_EQ(CenterStr(wide, '.', 65535), wide);
  const std::string almost(65533, 'w');
  EXPECT_EQ(CenterStr(almost, '.', 65535), "." + almost + ".");
}

TEST(ExtractWord, WorkedExample) {
  const TCharSet delims(" :");
  const std::string text = "  12:34:56  ab";
  const std::vector<std::pair<std::uint16_t, std::string>> words = {
      {0, ""}, {1, "12"}, {2, "34"}, {3, "56"}, {4, "ab"}, {5, ""}, {65535, ""}};
  for (const auto& [n, word] : words) {
    EXPECT_EQ(ExtractWord(n, text, delims), word) << n;
    EXPECT_EQ(ExtractWordView(n, text, delims), word) << n;
  }
}

TEST(ExtractWord, Table) {
  struct Case {
    std::uint16_t n;
    std::string text;
    TCharSet delims;
    std::string word;
  };
  const std::vector<Case> cases = {
      {1, "", TCharSet(" "), ""},
      {1, " :  : ", TCharSet(" :"), ""},  // delimiters only: no word
      {1, "ab ", TCharSet(" "), "ab"},
      {2, "ab ", TCharSet(" "), ""},
      {1, "a b", TCharSet(), "a b"},  // no delimiters: the text is one word
      {2, "a b", TCharSet(), ""},
      {2,
       "a\xF9\xF9"
       "b",
       TCharSet("\xF9"), "b"},  // codes above 127 delimit as well
      {2, std::string("a\0b", 3), TCharSet(std::string_view("\0", 1)), "b"},
      {3, "09-Nov-2003 15:22:01", TCharSet(" -:"), "2003"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractWord(c.n, c.text, c.delims), c.word) << c.text;
}

TEST(ExtractWord, ViewPointsIntoTheText) {
  const std::string text = "one two three";
  const std::string_view word = ExtractWordView(2, text, TCharSet(" "));
  ASSERT_EQ(word, "two");
  EXPECT_EQ(word.data(), text.data() + 4);
}

TEST(ExtractWord, TextsLongerThan65535Bytes) {
  const TCharSet blank(" ");
  const std::string text = std::string(70000, ' ') + "first " + std::string(70000, 'x') + " last";
  EXPECT_EQ(ExtractWord(1, text, blank), "first");
  EXPECT_EQ(ExtractWord(2, text, blank), std::string(70000, 'x'));
  EXPECT_EQ(ExtractWord(3, text, blank), "last");
  EXPECT_EQ(ExtractWord(4, text, blank), "");

  // The highest word number there is reaches the last of 65535 words.
  std::string many;
  for (int i = 0; i < 65534; ++i) many += "a ";
  EXPECT_EQ(ExtractWord(65535, many, blank), "");
  many += "z";
  EXPECT_EQ(ExtractWord(65535, many, blank), "z");
}

}  // namespace
}  // namespace support
