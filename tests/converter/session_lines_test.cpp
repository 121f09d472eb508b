#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "converter/rules/session_lines.h"

namespace converter {
namespace {

// Lines with the classes given: the searches go by the classes, and by the
// bytes only for the second text of FindLineBothFrom.
struct Lines {
  std::vector<TLogLine> lines;
  Lines(std::initializer_list<std::pair<std::string_view, std::uint16_t>> given) {
    for (const auto& [text, classes] : given) lines.push_back({text.data(), text.size(), classes});
  }
  TSession Session() const { return {lines}; }
};

TEST(SessionLines, FirstLastFromAndBoth) {
  const Lines lines({{" Sent A", lcSent},
                     {"x B", 0},
                     {" Sent B Sent A", lcSent},
                     {" Handshake time - 1", lcHandshake},
                     {" Sent C", lcSent}});
  const TSession session = lines.Session();
  EXPECT_EQ(session.Count(), 5);
  EXPECT_EQ(session.Line(3), " Handshake time - 1");
  EXPECT_EQ(FindLine(session, lcSent), 0);
  EXPECT_EQ(FindLastLine(session, lcSent), 4);
  EXPECT_EQ(FindLineFrom(session, lcSent, 1), 2);
  EXPECT_EQ(FindLineFrom(session, lcSent, -3), 0);
  EXPECT_EQ(FindLineFrom(session, lcSent, 5), -1);
  EXPECT_EQ(FindLine(session, lcHandshake), 3);
  EXPECT_EQ(FindLastLine(session, lcReceived), -1);
  // Both the class and the bytes: line 1 holds "B" but not the class.
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "B", 0), 2);
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "A", 1), 2);
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "C", 0), 4);
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "C", 5), -1);
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "D", 0), -1);
  // An empty text is in no line.
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "", 0), -1);
  EXPECT_EQ(FindLine(TSession{}, lcSent), -1);
  EXPECT_EQ(FindLastLine(TSession{}, lcSent), -1);
}

}  // namespace
}  // namespace converter
