/*
 * Checks platform::WildcardMatch against a table of pattern, name and expected answer, then
 * against one input built to punish backtracking.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(WildcardMatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"IP_*.LOG", "IP_1.LOG", true},
      {"IP_*.LOG", "IP_.LOG", true},
      {"IP_*.LOG", "ip_1.log", false},  // case matters
      {"IP_*.LOG", "IP_1.LOG.bak", false},
      {"*", "anything", true},
      {"*", ".hidden", true},  // a leading dot is an ordinary byte
      {"*", "", true},
      {"?", "a", true},
      {"?", "", false},
      {"?", "ab", false},
      {"a?c", "abc", true},
      {"[ab].log", "[ab].log", true},  // no character classes
      {"[ab].log", "a.log", false},
      {"*a*b*c", "xxaxxbxxc", true},
      {"*a*b*c", "xxaxxcxxb", false},
      {"**", "x", true},
      {"a*", "a", true},
      {"", "", true},
      {"", "a", false},
      {"*.log", "\xE4.log", true},  // bytes above 127 are plain bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// A matcher that retries every split between the 64 stars would take far too long on 100000 bytes
// without a b. No time is measured here, so such a matcher shows up as a test that hangs, not as a
// failed expectation.
TEST(WildcardMatch, StaysLinearOnManyStars) {
  const std::string pattern = std::string(64, '*') + "b";
  const std::string name(100000, 'a');
  EXPECT_FALSE(platform::WildcardMatch(pattern, name));
}

}  // namespace
