#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "converter/hist_coll.h"
#include "converter/run_state.h"
#include "converter/session_parser.h"

namespace fs = std::filesystem;

namespace converter {
namespace {

// "hh:mm:ss event" as a log line of 09 Nov 2003.
std::string At(const std::string& time, const std::string& event) {
  return "  09 Nov 2003 " + time + " " + event;
}

constexpr std::int32_t k10h = 1068372000;  // 09 Nov 2003 10:00:00

// Parses a log made of the lines (CR LF after each) and returns the records.
std::vector<THistRec> Parse(const std::vector<std::string>& lines, bool showCount = false) {
  // ctest runs the tests of this file in parallel: one file a test.
  const fs::path path = fs::temp_directory_path() /
                        (std::string("kelvo-parser-") +
                         testing::UnitTest::GetInstance()->current_test_info()->name() + ".log");
  {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  THistColl store;
  RunState().RecordStore = &store;
  RunState().ShowCount = showCount;
  RunState().CurrentFileName = "test.log";
  {
    mstring::TMappedMemoryStream reader(path.string());
    ParseSessions(reader);
  }
  fs::remove(path);
  RunState().RecordStore = nullptr;
  RunState().ShowCount = false;
  std::vector<THistRec> records;
  for (std::int32_t i = 0; i < store.Count(); ++i) records.push_back(store.RecordAt(i));
  return records;
}

const std::string kAddress = At("10:00:00", "   Address : 2:5020/1234.5@fidonet");

TEST(ParseSessions, DurationRules) {
  const std::vector<std::string> body{
      At("09:59:00", "From 10.0.0.1"),
      At("10:00:00", "Handshake time - 1 sec"),
      kAddress,
      At("10:05:00", "Hydra: End of batch"),
      At("10:04:00", "Hydra transfer protocol complete"),
  };
  std::vector<std::string> completed = body;
  completed.push_back(At("10:06:00", "Session completed successfully"));
  std::vector<std::string> aborted = body;
  aborted.push_back(At("10:06:00", "Session aborted"));

  const auto c = Parse(completed);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].StartTime, k10h);
  EXPECT_EQ(c[0].Duration, 240);  // transfer protocol complete wins over end of batch
  EXPECT_EQ(c[0].Flags, hfIncoming | hfCompleted);
  EXPECT_EQ(c[0].Zone, 2);
  EXPECT_EQ(c[0].Net, 5020);
  EXPECT_EQ(c[0].Node, 1234);
  EXPECT_EQ(c[0].Point, 5);

  const auto a = Parse(aborted);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].Duration, 360);  // an aborted session runs to its last line
  EXPECT_EQ(a[0].Flags, hfIncoming);

  // Without a handshake line the session starts at its last line.
  const auto n = Parse({At("09:59:00", "From x"), kAddress, At("10:01:00", "Session aborted")});
  ASSERT_EQ(n.size(), 1u);
  EXPECT_EQ(n[0].StartTime, k10h + 60);
  EXPECT_EQ(n[0].Duration, 0);
  const auto neg = Parse({At("09:59:00", "From x"), kAddress, At("10:00:30", "x: End of batch"),
                          At("10:01:00", "Session completed ")});
  ASSERT_EQ(neg.size(), 1u);
  EXPECT_EQ(neg[0].Duration, -30);
}

TEST(ParseSessions, OpeningLinesAndDirection) {
  struct Case {
    std::vector<std::string> lines;
    std::size_t sessions;
    std::uint16_t flags;
  };
  const Case cases[] = {
      {{At("10:00:00", "Connect 33600"), kAddress, At("10:00:01", "Session aborted")}, 1, 0},
      {{At("10:00:00", "cOnNeCt 33600"), kAddress, At("10:00:01", "Session aborted")}, 1, 0},
      {{At("10:00:00", "to 2:5020/1"), kAddress, At("10:00:01", "Session aborted")}, 0, 0},
      {{At("10:00:00", "To 2:5020/1"), kAddress, At("10:00:01", "Session aborted")}, 1, hfOutgoing},
      // Both marks in one opening line set both bits.
      {{At("10:00:00", "From 2:5020/1 To us"), kAddress, At("10:00:01", "Session aborted")},
       1,
       hfIncoming | hfOutgoing},
      // The last call line before the opening line decides, and it lasts.
      {{At("09:00:00", "Answering call"), At("09:00:01", "Dialling 2:5020/1"),
        At("10:00:00", "CONNECT 33600"), kAddress, At("10:00:01", "Session aborted"),
        At("10:10:00", "CONNECT 33600"), kAddress, At("10:10:01", "Session aborted")},
       2,
       hfOutgoing},
      // Dropped: a password failure, or no address line.
      {{At("10:00:00", "From x"), kAddress, At("10:00:00", "Password failure? bad"),
        At("10:00:01", "Session completed successfully")},
       0,
       0},
      {{At("10:00:00", "From x"), At("10:00:01", "Session completed successfully")}, 0, 0},
      // A file whose last line opens a session yields nothing for it.
      {{At("10:00:00", "From x")}, 0, 0},
      // A session still open at the end of the file is kept.
      {{At("10:00:00", "From x"), kAddress, At("10:00:05", "Receiving 'A' (1b)")}, 1, hfIncoming},
  };
  for (const Case& c : cases) {
    const auto records = Parse(c.lines);
    ASSERT_EQ(records.size(), c.sessions) << c.lines[0];
    for (const THistRec& r : records) EXPECT_EQ(r.Flags, c.flags) << c.lines[0];
  }
}

TEST(ParseSessions, ANewOpeningLineDoesNotEndTheOpenSession) {
  const auto records =
      Parse({At("10:00:00", "From a"), At("10:00:00", "Handshake time - 1"), kAddress,
             At("10:00:10", "To b"), At("10:00:20", "   Address : 1:1/1"),
             At("10:00:30", "Session aborted")});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Node, 1234);  // the first address line
  EXPECT_EQ(records[0].Duration, 30);
  EXPECT_EQ(records[0].Flags, hfIncoming);
}

TEST(ParseSessions, AddressTextIsTrimmedAndCutAtABlank) {
  const auto records =
      Parse({At("10:00:00", "From a"), At("10:00:00", "   Address :   \t2:1/2 3:4/5  "),
             At("10:00:30", "Session aborted")});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Zone, 2);
  EXPECT_EQ(records[0].Net, 1);
  EXPECT_EQ(records[0].Node, 2);
}

TEST(ParseSessions, ShowCountWritesARunningCounter) {
  testing::internal::CaptureStdout();
  const auto records =
      Parse({At("10:00:00", "From a"), kAddress, At("10:00:01", "Session aborted"),
             At("10:01:00", "From a"), kAddress, At("10:01:01", "Session aborted")},
            true);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(out, "\rtest.log -      1\rtest.log -      2");
}

TEST(ParseSessions, AnErrorEndsTheProgramWithItsMessage) {
  // A reader left without its bytes fails its first read; the handler
  // reports it and ends the program with exit code 1, not 0.
  EXPECT_EXIT(
      {
        const fs::path path = fs::temp_directory_path() / "kelvo-parser-error.log";
        std::ofstream(path, std::ios::binary) << "x\r\n";
        mstring::TMappedMemoryStream reader(path.string());
        reader.SetMapped(false);
        RunState().RecordStore = nullptr;
        ParseSessions(reader);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  // Removed once the reader is gone: Windows keeps an open file in place.
  std::error_code ignored;
  fs::remove(fs::temp_directory_path() / "kelvo-parser-error.log", ignored);
}

}  // namespace
}  // namespace converter
