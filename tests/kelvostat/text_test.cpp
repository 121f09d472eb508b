/*
 * Checks the small text builders behind the reports, mostly with tables of inputs at which the
 * result changes its form: a further digit, a larger unit, a sign, a day boundary. The last test
 * drives TextOut with a long output and counts how often it passes text to its sink.
 */
#include "kelvostat/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kelvostat {
namespace {

TEST(Text, Durations) {
  struct Case {
    std::int64_t seconds;
    const char* duration;
    const char* online;
  };
  // DurationText lets the hours run on, OnlineText splits off whole days: 2 * 86400 + 3723 seconds
  // are 49:02:03 or 2 days 01:02:03. A negative count gets one sign in front of the whole text,
  // also at the 32-bit minimum, whose magnitude is one more than the maximum.
  const Case cases[] = {
      {0, "0:00:00", "0:00:00"},
      {59, "0:00:59", "0:00:59"},
      {3661, "1:01:01", "1:01:01"},
      {86399, "23:59:59", "23:59:59"},
      {86400, "24:00:00", "1 day 00:00:00"},
      {2 * 86400 + 3723, "49:02:03", "2 days 01:02:03"},
      {-5, "-0:00:05", "-0:00:05"},
      {std::numeric_limits<std::int32_t>::max(), "596523:14:07", "24855 days 03:14:07"},
      {std::numeric_limits<std::int32_t>::min(), "-596523:14:08", "-24855 days 03:14:08"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DurationText(c.seconds).View(), c.duration) << c.seconds;
    EXPECT_EQ(OnlineText(c.seconds).View(), c.online) << c.seconds;
  }
}

TEST(Text, Throughput) {
  struct Case {
    std::uint64_t bytes;
    std::int64_t seconds;
    const char* text;
  };
  // The unit is chosen after rounding: 1048524 / 1024 gives 1023.9, but 1048525 / 1024 would round
  // to 1024.0 and so moves up to MiB. Without time there is no rate, only a dash; TiB is the last
  // unit, however large the number.
  const Case cases[] = {
      {0, 0, "-"},
      {100, 0, "-"},
      {0, 10, "0 B/s"},
      {1023, 1, "1023 B/s"},
      {10235, 10, "1.0 KiB/s"},  // 1023.5 B/s is no longer "1024 B/s"
      {1536, 1, "1.5 KiB/s"},
      {1048524, 1, "1023.9 KiB/s"},
      {1048525, 1, "1.0 MiB/s"},  // 1023.95 KiB/s
      {3ull << 30, 2, "1.5 GiB/s"},
      {std::numeric_limits<std::uint64_t>::max(), 1, "16777216.0 TiB/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ThroughputText(c.bytes, c.seconds).View(), c.text) << c.bytes << "/" << c.seconds;
  }
}

// Numbers in plain decimal digits, written forwards and right-aligned
// backwards alike, at every change of their length.
TEST(Text, Numbers) {
  for (std::uint64_t value :
       {std::uint64_t{0}, std::uint64_t{9}, std::uint64_t{10}, std::uint64_t{99},
        std::uint64_t{100}, std::uint64_t{9999}, std::uint64_t{10000}, std::uint64_t{4294967295u},
        std::numeric_limits<std::uint64_t>::max()}) {
    const std::string digits = std::to_string(value);
    char buffer[32];
    // PutUnsigned returns the end of what it wrote, PutUnsignedBefore its start; the strings are
    // built from that range, without a terminating zero.
    EXPECT_EQ(std::string(buffer, PutUnsigned(buffer, value)), digits);
    char* end = buffer + sizeof buffer;
    EXPECT_EQ(std::string(PutUnsignedBefore(end, value), end), digits);
  }
  char buffer[32];
  // Its magnitude does not fit a signed 64-bit number, so negating it directly would overflow.
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(std::string(buffer, PutSigned(buffer, least)), std::to_string(least));
  EXPECT_EQ(std::string(buffer, PutSigned(buffer, -7)), "-7");
}

// A time is its fields as a pure count of seconds: no zone is applied,
// and a time before 1970 counts back from it.
TEST(Text, TimesSplitIntoFieldsWithoutAnyZone) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // -1 must fall on the day before 1970, so the split into days has to round down; truncation
  // would give day 0.
  const Case cases[] = {
      {0, "1970-01-01 00:00:00"},          {86399, "1970-01-01 23:59:59"},
      {-1, "1969-12-31 23:59:59"},         {1068391322, "2003-11-09 15:22:02"},
      {2147483647, "2038-01-19 03:14:07"}, {-2147483648LL, "1901-12-13 20:45:52"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateTimeText(c.seconds).View(), c.text) << c.seconds;
}

TEST(Text, RecordFields) {
  record::THistRec rec{};
  rec.Zone = 65535;
  rec.Net = 5020;
  rec.Node = 0;
  rec.Point = 65535;
  rec.BytesReceived = -1;
  rec.BytesSent = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(AddressText(rec).View(), "65535:5020/0.65535");
  EXPECT_EQ(ReceivedBytes(rec), 4294967295u);
  EXPECT_EQ(SentBytes(rec), 2147483648u);
  EXPECT_EQ(DateText(-1).View(), "1969-12-31");
  EXPECT_EQ(FlagsText(0).View(), "----");
  EXPECT_EQ(FlagsText(record::hfIncoming | record::hfCompleted).View(), "I-C-");
  EXPECT_EQ(FlagsText(0xFFFF).View(), "IOCP");
}

// Also counts the calls, so the test can tell large pieces from many small ones.
class StringSink : public TextSink {
 public:
  void Write(std::string_view bytes) override {
    text += bytes;
    ++writes;
  }
  std::string text;
  int writes = 0;
};

TEST(Text, OutputIsHandedOnInLargePiecesAndWhole) {
  StringSink sink;
  std::string expected;
  {
    TextOut out(sink, "\n");
    for (int i = 0; i < 100000; ++i) {
      std::string line;
      AppendPadded(line, std::to_string(i), 12, i % 2 ? Align::kLeft : Align::kRight);
      // Takes both ways into the buffer: Write copies a finished text, while Room gives space to
      // write into and Commit takes the end of what was written.
      if (i % 3 == 0) {
        out.Write(line);
      } else {
        out.Commit(PutText(out.Room(line.size()), line));
      }
      out.EndLine();
    }
    // The second flush has nothing left to pass on; the comparison below would show text sent
    // twice.
    out.Flush();
    out.Flush();
    // A text longer than the buffer still goes out whole.
    out.Write(std::string(3 << 20, 'x'));
    out.Flush();
  }
  for (int i = 0; i < 100000; ++i) {
    const std::string n = std::to_string(i);
    const std::string pad(12 - n.size(), ' ');
    expected += (i % 2 ? n + pad : pad + n) + "\n";
  }
  expected += std::string(3 << 20, 'x');
  EXPECT_EQ(sink.text, expected);
  // About 1.3 MB of lines and 3 MiB of x have to arrive in at most four calls.
  EXPECT_LE(sink.writes, 4);
}

}  // namespace
}  // namespace kelvostat
