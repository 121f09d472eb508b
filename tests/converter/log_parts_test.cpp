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

// Parsed one after the other in order, on one thread, the batches after a
// long stretch without a closing line see that the batch before has read
// through them and do nothing; the log's records come out once each, as
// the whole log's do. Parsed from the last batch to the first, each scans.
TEST_F(LogParts, BatchesReadThroughByAnEarlierPartAddNothing) {
  std::string log;
  for (int i = 0; i < 3; ++i) {
    log += "  09 Nov 2003 10:00:0" + std::to_string(i) + " CONNECT 33600\r\n" +
           "  09 Nov 2003 10:00:00    Address : 2:5020/" + std::to_string(i + 1) + "\r\n";
    log += std::string(kClosing) + "\r\n";
    for (int k = 0; k < 3000; ++k) log += "  09 Nov 2003 10:00:00 Mailer idle\r\n";
  }
  const auto file = std::make_shared<platform::InputFile>(Write(log));
  const auto size = static_cast<std::int64_t>(log.size());
  const auto records = [&](bool backwards) {
    TLogBatches batches(file, size, 4096, 1);
    std::vector<TLogPart> parts(batches.Count());
    io::TReadBuffer memory;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const std::size_t batch = backwards ? parts.size() - 1 - k : k;
      batches.Parse(batch, {}, memory, parts[batch]);
    }
    std::size_t count = 0;
    for (const TLogPart& part : parts) count += part.records.size();
    return count;
  };
  EXPECT_EQ(records(false), 3u);
  EXPECT_EQ(records(true), 3u);
}

}  // namespace
}  // namespace converter
