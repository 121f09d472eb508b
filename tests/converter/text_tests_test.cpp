/*
 * Checks the text tests that rules apply to log lines: a text at a 1-based column, the same after
 * upper-casing the line, a text anywhere, and a field cut from a column. Hand-picked lines come
 * first, then random lines compared with plain std::string::find definitions, then the entries of
 * kSessionTexts, each compiled into its own Holds. Throughout, a column test asks where the first
 * occurrence stands, so an earlier copy of the text makes it fail.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <utility>

#include "converter/rules/text_tests.h"

namespace converter {
namespace {

TEST(TextTests, AtColumnMeansTheFirstOccurrence) {
  EXPECT_TRUE(AtColumn("  09 Nov 2003 15:22:01 To 2:5020/1", " To ", 23));
  // Both lines carry " To " at index 22 (5 + 17 bytes before it), which is column 23. Here an
  // earlier one at index 1 is found first, so the answer is false; the next line spoils that one
  // with "Tx" and the answer turns true.
  EXPECT_FALSE(AtColumn("x To " + std::string(17, 'A') + " To 2:5020/1", " To ", 23));
  EXPECT_TRUE(AtColumn("x Tx " + std::string(17, 'A') + " To 2:5020/1", " To ", 23));
  EXPECT_FALSE(AtColumn("  09 Nov 2003 15:22:01 to 2:5020/1", " To ", 23));
  EXPECT_FALSE(AtColumn("short", " To ", 23));
  // The line ends right after "To", so the closing blank of the text is missing and a test must
  // not read past the end to look for it.
  EXPECT_FALSE(AtColumn("  09 Nov 2003 15:22:01 To", " To ", 23));
  EXPECT_TRUE(AtColumnUpper("  09 Nov 2003 15:22:01 Connect 33600", " CONNECT", 23));
  EXPECT_TRUE(AtColumnUpper("  09 Nov 2003 15:22:01 cOnNeCt", " CONNECT", 23));
  // Upper-casing turns the lower-case word at column 1 into the first occurrence, which hides the
  // one at column 23.
  EXPECT_FALSE(AtColumnUpper(" connect 2003 15:22:01 CONNECT", " CONNECT", 23));
  EXPECT_TRUE(ContainsUpper("x.req'", ".REQ'"));
}

// The column and upper-case tests against their plain definitions, on lines
// of few distinct bytes so that texts and their parts stand everywhere.
TEST(TextTests, ColumnAndUpperCaseTestsAsDefined) {
  const auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
  };
  const auto atColumn = [](const std::string& line, const std::string& text, std::size_t column) {
    // A missing text gives npos, which equals column - 1 only for column 0; the columns used here
    // start at 3.
    return line.find(text) == column - 1;
  };
  const std::string alphabet = " TtoCcOoNnEe.RrQq'x";
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    std::string line(random() % 60, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    for (const std::string text : {" To ", " CONNECT", " ONE", ".REQ'", "Q'"}) {
      for (const std::size_t column : {std::size_t{23}, std::size_t{3}, std::size_t{19}}) {
        // The text (in either case) at the column, and or before it, often.
        std::string with = line;
        const auto put = [&](std::size_t at) {
          // A text that would run past the end is left out, so the line keeps its random length
          // and short lines stay short.
          if (at + text.size() > with.size()) return;
          for (std::size_t k = 0; k < text.size(); ++k) {
            const char c = text[k];
            with[at + k] =
                random() % 2 != 0 && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
          }
        };
        if (random() % 2 != 0) put(column - 1);
        // Done after the first put, at an index from 0 to column - 1, so it can add an earlier
        // occurrence or overwrite part of the one at the column.
        if (random() % 3 == 0) put(random() % column);
        ASSERT_EQ(AtColumn(with, text, column), atColumn(with, text, column)) << with;
        ASSERT_EQ(AtColumnUpper(with, text, column), atColumn(upper(with), text, column)) << with;
        ASSERT_EQ(ContainsUpper(with, text), upper(with).find(text) != std::string::npos) << with;
        ASSERT_EQ(AtColumn(line, text, column), atColumn(line, text, column)) << line;
        ASSERT_EQ(AtColumnUpper(line, text, column), atColumn(upper(line), text, column)) << line;
      }
      ASSERT_EQ(ContainsUpper(line, text), upper(line).find(text) != std::string::npos) << line;
    }
  }
}

// One of the table's texts, tested as the table says: at its column or
// anywhere, upper-cased or not; in lines where it stands at the column,
// before it, after it, in the other letter case, cut short.
template <const TSessionText& t>
void ExpectHoldsAsTheTableSays() {
  const auto upper = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
  };
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  };
  const std::string stamp = "  09 Nov 2003 15:22:01";
  const std::string text(t.text);
  // Column 0 in the table means anywhere. The lines still need a place for the text, so it gets
  // the one after the 22-byte stamp, column 23.
  const std::size_t column = t.column == 0 ? stamp.size() + 1 : t.column;
  const std::string lines[] = {
      std::string(column - 1, '.') + text,
      std::string(column - 1, '.') + lower(text) + "x",
      std::string(column, '.') + text,
      text + std::string(column, '.') + text,
      std::string(column - 1, '.') + text.substr(0, text.size() - 1),
      stamp + text,
      "",
  };
  for (const std::string& line : lines) {
    // Only the line is upper-cased, not the text, so an entry with `upper` set can match only if
    // its own text has no lower-case letters.
    const std::string tested = t.upper ? upper(line) : line;
    const bool want =
        t.column == 0 ? tested.find(text) != std::string::npos : tested.find(text) == t.column - 1;
    EXPECT_EQ(Holds<t>(line), want) << '"' << line << "\" for \"" << text << '"';
  }
}

TEST(TextTests, HoldsTestsEveryTextAsTheTableSays) {
  // Holds takes the table entry as a template argument, so the index must be a compile-time
  // constant; the fold over the index sequence makes one call per entry, which a run-time loop
  // could not.
  [&]<std::size_t... k>(std::index_sequence<k...>) {
    (ExpectHoldsAsTheTableSays<texts::kSessionTexts[k]>(), ...);
  }
  (std::make_index_sequence<std::size(texts::kSessionTexts)>());
}

TEST(TextTests, FieldFromItsColumn) {
  EXPECT_EQ(Field("abcdef", 1), "abcdef");
  EXPECT_EQ(Field("abcdef", 3), "cdef");
  EXPECT_EQ(Field("abcdef", 3, 2), "cd");
  // A length beyond the end is cut to what is left, and a column past the end gives an empty
  // field.
  EXPECT_EQ(Field("abcdef", 6, 9), "f");
  EXPECT_EQ(Field("abcdef", 7), "");
  EXPECT_EQ(Field("abcdef", 70, 2), "");
  EXPECT_EQ(Field("", 1), "");
}

}  // namespace
}  // namespace converter
