/*
 * Checks how NodePattern reads and matches addresses, and how RecordFilter narrows session records
 * by address, direction, outcome and start time. Records are built in two steps: one helper fills
 * in the address alone, and a second lays a start time and flags over a fixed address. The
 * matching tests are tables run against four fixed records, so a row says what must be refused as
 * well as what must be admitted.
 */
#include "kelvostat/filter.h"

#include <gtest/gtest.h>

#include "kelvostat/calendar.h"

namespace kelvostat {
namespace {

using record::THistRec;

// Start time and flags stay 0 here, so a filter that asks for incoming sessions turns such a
// record away whatever its address.
THistRec At(std::uint16_t zone, std::uint16_t net, std::uint16_t node, std::uint16_t point) {
  THistRec rec{};
  rec.Zone = zone;
  rec.Net = net;
  rec.Node = node;
  rec.Point = point;
  return rec;
}

TEST(NodePattern, Matching) {
  const THistRec node = At(2, 5020, 1234, 0);
  const THistRec point = At(2, 5020, 1234, 5);
  const THistRec other = At(2, 5030, 15, 0);
  // 65535 is the largest number a 16-bit field holds. If a pattern stored its wildcard as that
  // value, the row 65535:65535/65535.65535 would match the other records too.
  const THistRec highest = At(65535, 65535, 65535, 65535);
  struct Case {
    const char* pattern;
    bool node, point, other, highest;
  };
  const Case cases[] = {
      {"2:5020/1234", true, false, false, false},
      {"2:5020/1234.0", true, false, false, false},
      {"2:5020/1234.5", false, true, false, false},
      {"2:5020/1234.*", true, true, false, false},
      {"2:5020/*", true, false, false, false},
      {"2:5020/*.*", true, true, false, false},
      {"*:*/*.0", true, false, true, false},
      {"*:*/*.*", true, true, true, true},
      {"*:5030/*", false, false, true, false},
      {"65535:65535/65535.65535", false, false, false, true},
      {"02:05020/01234", true, false, false, false},
      // As the logs write addresses: 5D, the domain passed over.
      {"2:5020/1234@fidonet", true, false, false, false},
      {"2:5020/1234.5@fidonet", false, true, false, false},
      {"2:5030/*@fido-net.org", false, false, true, false},
  };
  for (const Case& c : cases) {
    const auto pattern = NodePattern::Parse(c.pattern);
    // The checks below dereference the result, so a failed parse has to end the test here.
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->Matches(node), c.node) << c.pattern;
    EXPECT_EQ(pattern->Matches(point), c.point) << c.pattern;
    EXPECT_EQ(pattern->Matches(other), c.other) << c.pattern;
    EXPECT_EQ(pattern->Matches(highest), c.highest) << c.pattern;
  }
}

TEST(NodePattern, RefusesWhatIsNoPattern) {
  // The whole text must be used up and no part may be empty: a blank at either end, a second
  // point, a star after a digit or an @ with no domain behind it refuses the pattern. 65536 is one
  // above the 16-bit range.
  for (const char* bad : {"",
                          "2",
                          "2:5020",
                          "2/5020:1",
                          "2:5020/",
                          ":5020/1",
                          "2:/1",
                          "2:5020/1.",
                          "2:5020/1.2.3",
                          "2:5020/65536",
                          "65536:1/1",
                          "2:5020/1@",
                          "2:5020/1@fido net",
                          "@fidonet",
                          "2:5020/1@a@b",
                          "2:5020/1 ",
                          " 2:5020/1",
                          "2:5020/1*",
                          "2:5020/**",
                          "-1:2/3",
                          "2:5020/1:3",
                          "2:5020/123456"}) {
    EXPECT_FALSE(NodePattern::Parse(bad)) << bad;
  }
}

THistRec Session(std::int64_t start, std::uint16_t flags) {
  THistRec rec = At(2, 5020, 1, 0);
  rec.StartTime = static_cast<std::int32_t>(start);
  rec.Flags = flags;
  return rec;
}

TEST(RecordFilter, FlagsAndDaysNarrowAndCombine) {
  using record::hfCompleted;
  using record::hfIncoming;
  using record::hfOutgoing;
  // The parsed date counts days, here 12366, and the product is the day's first second,
  // 1068422400.
  const std::int64_t day = *ParseDate("2003-11-10") * kSecondsPerDay;
  const THistRec inDone = Session(day, hfIncoming | hfCompleted);
  // The times sit on the edges of the day: 86399 is its last second, day - 1 the last second
  // before it and day + 86400 the first one after it.
  const THistRec inFailed = Session(day + 86399, hfIncoming);
  const THistRec outDone = Session(day - 1, hfOutgoing | hfCompleted);
  const THistRec neither = Session(day + 86400, 0);

  struct Case {
    const char* name;
    RecordFilter filter;
    bool inDone, inFailed, outDone, neither;
  };
  // The range is half open: FromTime belongs to it and ToTime does not. Without days, the filter
  // keeps its default times.
  const auto make = [&](bool in, bool out, bool done, bool failed, bool days) {
    RecordFilter f;
    f.Incoming = in;
    f.Outgoing = out;
    f.Completed = done;
    f.Failed = failed;
    if (days) {
      f.FromTime = day;
      f.ToTime = day + kSecondsPerDay;
    }
    return f;
  };
  // Asking for both directions, or both outcomes, is the same as asking for neither: even the
  // record without flags passes. Asked for alone, failed means that hfCompleted is not set, so
  // that record counts as failed.
  const Case cases[] = {
      {"none", make(false, false, false, false, false), true, true, true, true},
      {"incoming", make(true, false, false, false, false), true, true, false, false},
      {"outgoing", make(false, true, false, false, false), false, false, true, false},
      {"both directions", make(true, true, false, false, false), true, true, true, true},
      {"completed", make(false, false, true, false, false), true, false, true, false},
      {"failed", make(false, false, false, true, false), false, true, false, true},
      {"both outcomes", make(false, false, true, true, false), true, true, true, true},
      {"incoming failed", make(true, false, false, true, false), false, true, false, false},
      {"one day", make(false, false, false, false, true), true, true, false, false},
      {"one day completed", make(false, false, true, false, true), true, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.filter.Accepts(inDone), c.inDone) << c.name;
    EXPECT_EQ(c.filter.Accepts(inFailed), c.inFailed) << c.name;
    EXPECT_EQ(c.filter.Accepts(outDone), c.outDone) << c.name;
    EXPECT_EQ(c.filter.Accepts(neither), c.neither) << c.name;
  }
}

TEST(RecordFilter, AnyPatternAdmits) {
  RecordFilter filter;
  filter.Nodes = {*NodePattern::Parse("2:5020/1"), *NodePattern::Parse("2:5030/*.*")};
  EXPECT_TRUE(filter.Accepts(At(2, 5020, 1, 0)));
  EXPECT_FALSE(filter.Accepts(At(2, 5020, 1, 1)));
  EXPECT_TRUE(filter.Accepts(At(2, 5030, 7, 1)));
  EXPECT_FALSE(filter.Accepts(At(1, 5030, 7, 1)));
  // The patterns are alternatives, but the direction must hold as well: this address was admitted
  // above and is now refused because its record has no flags.
  filter.Incoming = true;
  EXPECT_FALSE(filter.Accepts(At(2, 5020, 1, 0)));
}

}  // namespace
}  // namespace kelvostat
