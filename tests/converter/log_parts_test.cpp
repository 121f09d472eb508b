#include "converter/run/log_parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/converter/temp_log.h"

namespace converter {
namespace {

using LogParts = TempLogTest;

// Where a part starts: after the first line that starts in the stretch and
// closes a session, whichever way the line before it ended.
TEST_F(LogParts, APartStartsAfterTheFirstClosingLineThatStartsInItsStretch) {
  const std::string closing = kClosing;
  const std::string other = "  09 Nov 2003 10:00:00 Mailer started";
  const auto at = [](const std::string& text, std::size_t n) {
    return static_cast<std::int64_t>(text.size() - n);
  };
  struct TCase {
    const char* name;
    std::string text;
    std::int64_t from, to, start;
  };
  const std::string a = other + "\r\n" + closing + "\r\n" + other;
  const std::string b = other + "\r" + closing + "\n" + other;
  const std::string c = closing + "\r\n" + closing + "\r\n";
  const std::vector<TCase> cases = {
      {"from at the start of a closing line", a, at(a, other.size() + 2 + closing.size()),
       at(a, other.size()), at(a, other.size())},
      {"from inside the line before it", a, 3, at(a, other.size()), at(a, other.size())},
      {"from on the LF of a CR LF", a, static_cast<std::int64_t>(other.size() + 1),
       at(a, other.size()), at(a, other.size())},
      {"after a lone CR", b, static_cast<std::int64_t>(other.size() + 1), at(b, other.size()),
       at(b, other.size())},
      {"a closing line that starts before the stretch does not count", c, 1,
       static_cast<std::int64_t>(c.size()), static_cast<std::int64_t>(c.size())},
      {"the stretch ends before the closing line starts", a, 3,
       static_cast<std::int64_t>(other.size() + 2), kNoPartStart},
      {"no closing line", other + "\n" + other + "\n", 1, 20, kNoPartStart},
      {"the closing text elsewhere than at its column", other + "\n" + " " + closing + "\n", 1,
       static_cast<std::int64_t>(other.size() + 3), kNoPartStart},
  };
  for (const TCase& t : cases) {
    const auto file = std::make_shared<platform::InputFile>(Write(t.text));
    EXPECT_EQ(PartStartIn(file, t.from, t.to), t.start) << t.name;
  }
}

}  // namespace
}  // namespace converter
