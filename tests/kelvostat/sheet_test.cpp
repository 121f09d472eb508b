/*
 * Runs the same values through AppendCsvField and AppendJsonString, as the two formats need
 * different quoting. Both append to the string they are given, so each case starts with empty
 * ones.
 */
#include "kelvostat/sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvostat {
namespace {

TEST(Sheet, CsvAndJsonQuoteWhatTheyMust) {
  struct Case {
    const char* value;
    const char* csv;
    const char* json;
  };
  // In these cases CSV quotes a field only for a comma or a quote, and puts ' before a leading =,
  // +, - or @; JSON quotes everything and doubles the backslash. The bytes c2 9b are one control
  // character, U+009B, and become one escape, while the UTF-8 letters pass unchanged.
  const Case cases[] = {
      {"plain", "plain", "\"plain\""},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\""},
      // No control character reaches a terminal that shows the file.
      {"two\nlines", "two\\u000alines", "\"two\\u000alines\""},
      {"\x1b]0;owned\x07\r", "\\u001b]0;owned\\u0007\\u000d", "\"\\u001b]0;owned\\u0007\\u000d\""},
      {"del\x7f c1\xc2\x9b", "del\\u007f c1\\u009b", "\"del\\u007f c1\\u009b\""},
      {"M\xc3\xbchle, \xd0\x9c\xd0\xb8\xd1\x80", "\"M\xc3\xbchle, \xd0\x9c\xd0\xb8\xd1\x80\"",
       "\"M\xc3\xbchle, \xd0\x9c\xd0\xb8\xd1\x80\""},
      {"-OCP", "'-OCP", "\"-OCP\""},
      {"=1+2", "'=1+2", "\"=1+2\""},
      {"+1", "'+1", "\"+1\""},
      {"@SUM(A1)", "'@SUM(A1)", "\"@SUM(A1)\""},
      {"-1,2", "\"'-1,2\"", "\"-1,2\""},
      {"back\\slash\x01", "back\\slash\\u0001", "\"back\\\\slash\\u0001\""},
      {"", "", "\"\""},
  };
  for (const Case& c : cases) {
    std::string csv;
    AppendCsvField(csv, c.value);
    EXPECT_EQ(csv, c.csv) << c.value;
    std::string json;
    AppendJsonString(json, c.value);
    EXPECT_EQ(json, c.json) << c.value;
  }
}

}  // namespace
}  // namespace kelvostat
