#include "kelvostat/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvostat {
namespace {

// The letters a nodelist of each code page holds, as UTF-8; checked against
// the code pages' published tables.
TEST(Charset, EachCodePageReadsIntoUtf8) {
  const struct {
    Charset from;
    std::string_view bytes;
    std::string_view utf8;
  } cases[] = {
      {Charset::kCp437, "M\x81hle \x84\x94\x9A \xE1 \x9C",
       "M\u00fchle \u00e4\u00f6\u00dc \u00df \u00a3"},
      {Charset::kCp437, "\xC9\xCD\xBB\xDB\xB1", "\u2554\u2550\u2557\u2588\u2592"},
      {Charset::kCp866, "\x8C\xAE\xE1\xAA\xA2\xA0 \xF0\xF1",
       "\u041c\u043e\u0441\u043a\u0432\u0430 \u0401\u0451"},
      {Charset::kCp850, "M\x81hle \x90 \xD1 \xB5", "M\u00fchle \u00c9 \u00d0 \u00c1"},
      {Charset::kCp1251, "\xCC\xEE\xF1\xEA\xE2\xE0 \xA8\xB8 \x88",
       "\u041c\u043e\u0441\u043a\u0432\u0430 \u0401\u0451 \u20ac"},
      // A byte the code page leaves undefined.
      {Charset::kCp1251, "a\x98z", "a\ufffdz"},
      {Charset::kLatin1, "M\xFChle \xE9", "M\u00fchle \u00e9"},
      {Charset::kUtf8, "M\xC3\xBChle", "M\u00fchle"},
      // Bytes that are no UTF-8: a lone continuation, a cut sequence, an
      // overlong form, a surrogate.
      {Charset::kUtf8, "a\x80z", "a\ufffdz"},
      {Charset::kUtf8, "a\xC3", "a\ufffd"},
      {Charset::kUtf8, "\xC0\xAF", "\ufffd\ufffd"},
      {Charset::kUtf8, "\xED\xA0\x80", "\ufffd\ufffd\ufffd"},
      // Controls are carried as they are: each output makes them safe.
      {Charset::kCp437, "\x1B[2J\x07", "\x1B[2J\x07"},
      {Charset::kCp437, "\x7F", "\x7F"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUtf8(c.bytes, c.from), c.utf8) << c.bytes;
  }
  EXPECT_EQ(CharsetNamed("cp866"), Charset::kCp866);
  EXPECT_EQ(CharsetNamed("utf-8"), Charset::kUtf8);
  EXPECT_EQ(CharsetNamed("koi8-r"), std::nullopt);
}

// The attack's names, and letters, as each view for people shows them: no
// control character, and every character one column.
TEST(Charset, DisplayShowsNoControlAndKeepsTheColumns) {
  const struct {
    std::string_view utf8;
    Charset to;
    std::string_view shown;
  } cases[] = {
      {"\x1B]0;owned\x07name", Charset::kUtf8, "?]0;owned?name"},
      {"\x1B[2Jclear", Charset::kAscii, "?[2Jclear"},
      {"cr\rnul", Charset::kUtf8, "cr?nul"},
      {std::string_view("nul\0x", 5), Charset::kUtf8, "nul?x"},
      {"csi\u009b2J", Charset::kUtf8, "csi?2J"},
      {"csi\u009b2J", Charset::kCp437, "csi?2J"},
      {"del\x7F", Charset::kAscii, "del?"},
      {"M\u00fchle", Charset::kUtf8, "M\u00fchle"},
      {"M\u00fchle", Charset::kAscii, "M?hle"},
      {"M\u00fchle \u2588", Charset::kCp437, "M\x81hle \xDB"},
      {"\u041c\u043e\u0441\u043a\u0432\u0430", Charset::kCp866, "\x8C\xAE\xE1\xAA\xA2\xA0"},
      {"\u041c\u043e\u0441\u043a\u0432\u0430", Charset::kCp437, "??????"},
      {"\u041c\u00e9", Charset::kLatin1, "?\xE9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ForDisplay(c.utf8, c.to), c.shown) << c.utf8;
    EXPECT_EQ(DisplayWidth(c.utf8), c.to == Charset::kUtf8 ? DisplayWidth(c.shown) : c.shown.size())
        << c.utf8;
  }
  EXPECT_EQ(CharsetOfCodeset("UTF-8"), Charset::kUtf8);
  EXPECT_EQ(CharsetOfCodeset("utf8"), Charset::kUtf8);
  EXPECT_EQ(CharsetOfCodeset("CP866"), Charset::kCp866);
  EXPECT_EQ(CharsetOfCodeset("ANSI_X3.4-1968"), Charset::kAscii);
}

TEST(Charset, ACutNameEndsInAMark) {
  EXPECT_EQ(CutToWidth("Kelvo Station", 20, false), "Kelvo Station");
  EXPECT_EQ(CutToWidth("Kelvo Station", 13, false), "Kelvo Station");
  EXPECT_EQ(CutToWidth("Kelvo Station", 12, false), "Kelvo Stati~");
  // No blank before the mark.
  EXPECT_EQ(CutToWidth("Kelvo Station", 7, false), "Kelvo~");
  EXPECT_EQ(CutToWidth("M\u00fchlen\u00e4cker", 6, true), "M\u00fchle\u2026");
  EXPECT_EQ(DisplayWidth(CutToWidth("M\u00fchlen\u00e4cker", 6, true)), 6u);
  EXPECT_EQ(CutToWidth("abc", 0, false), "");
}

}  // namespace
}  // namespace kelvostat
