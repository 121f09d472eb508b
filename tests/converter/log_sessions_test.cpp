#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "converter/rules/session_parser.h"
#include "converter/rules/session_reference.h"
#include "converter/scan/log_sessions.h"
#include "converter/scan/log_source.h"
#include "io/file_line_reader.h"
#include "platform/errors.h"
#include "tests/converter/log_maker.h"

namespace converter {
namespace {

constexpr std::int32_t k10h = 1068372000;  // 09 Nov 2003 10:00:00

// A log line of 09 Nov 2003 from "hh:mm:ss event": two columns, the
// timestamp, a blank, the event from column 24. A line that starts with '='
// is taken as it stands after the '='.
std::string Line(std::string_view shorthand) {
  if (!shorthand.empty() && shorthand[0] == '=') return std::string(shorthand.substr(1));
  return "  09 Nov 2003 " + std::string(shorthand);
}

// The lines, each followed by `end`.
std::string Log(std::initializer_list<std::string_view> lines, std::string_view end = "\r\n") {
  std::string log;
  for (std::string_view l : lines) log += Line(l) + std::string(end);
  return log;
}

// A record as one text: the start in seconds from 10:00:00, the duration, the
// flags (Incoming, Outgoing, Completed, Password-protected), the address, the
// bytes and files received and sent.
std::string Show(const record::THistRec& r) {
  char text[160];
  std::snprintf(text, sizeof text, "@%d +%d %c%c%c%c %d:%d/%d.%d r%d/%d s%d/%d", r.StartTime - k10h,
                r.Duration, r.Flags & record::hfIncoming ? 'I' : '-',
                r.Flags & record::hfOutgoing ? 'O' : '-', r.Flags & record::hfCompleted ? 'C' : '-',
                r.Flags & record::hfPasswordProtected ? 'P' : '-', r.Zone, r.Net, r.Node, r.Point,
                r.BytesReceived, r.FilesReceived, r.BytesSent, r.FilesSent);
  return text;
}

struct TRecords final : TSessionSink {
  std::vector<std::string> shown;
  void Take(const record::THistRec& rec) override { shown.push_back(Show(rec)); }
};

// The records of a log given in runs of `runBytes`, which the rules as
// written give too.
std::vector<std::string> Parse(std::string_view log, std::size_t runBytes = kRunBytes,
                               const TParseOptions& options = {}) {
  TTextSource source(log, runBytes);
  TRecords records;
  ParseSessions(source, options, records);
  std::vector<std::string> plain;
  for (const record::THistRec& rec : reference::ParseLog(log, options)) plain.push_back(Show(rec));
  EXPECT_EQ(records.shown, plain) << "the rules as written";
  return records.shown;
}

// The records of a log, which must be the same however it is cut into runs.
std::vector<std::string> ParseInRuns(std::string_view log) {
  const std::vector<std::string> whole = Parse(log);
  for (const std::size_t runBytes : {1u, 2u, 7u, 40u, 100u}) {
    EXPECT_EQ(Parse(log, runBytes), whole) << "runs of " << runBytes;
  }
  return whole;
}

constexpr std::string_view kAddress = "10:00:00    Address : 2:5020/1234.5@fidonet";
constexpr const char* kAt5020 = "2:5020/1234.5 r0/0 s0/0";

struct TCase {
  const char* name;
  std::string log;
  std::vector<std::string> records;
};

void ExpectRecords(const std::vector<TCase>& cases) {
  for (const TCase& c : cases) EXPECT_EQ(ParseInRuns(c.log), c.records) << c.name;
}

std::string R(const char* head, const char* address = kAt5020) {
  return std::string(head) + " " + address;
}

TEST(ParseSessions, Framing) {
  ExpectRecords({
      {"an empty log", "", {}},
      {"no opening line", Log({"10:00:00 Mailer started", kAddress}), {}},
      {"CONNECT in any letter case opens",
       Log({"10:00:00 cOnNeCt 33600", kAddress, "10:00:05 Session aborted"}),
       {R("@5 +0 ----")}},
      {"To and From only as written",
       Log({"10:00:00 to 2:5020/1", kAddress, "10:00:05 Session aborted", "10:01:00 FROM x",
            kAddress, "10:01:05 Session aborted"}),
       {}},
      {"To at column 23 that stands earlier too",
       Log({"= To  Nov 2003 10:00:00 To x", kAddress, "10:00:05 Session aborted"}),
       {}},
      {"To and From marks of the opening line",
       Log({"10:00:00 To 2:5020/1", kAddress, "10:00:01 Session aborted", "10:01:00 From x To y",
            kAddress, "10:01:01 Session aborted"}),
       {R("@1 +0 -O--"), R("@61 +0 IO--")}},
      {"the last call line decides and lasts",
       Log({"09:00:00 Answering call", "09:00:01 Dialling 2:5020/1", "10:00:00 CONNECT 33600",
            kAddress, "10:00:01 Session aborted", "10:10:00 CONNECT 33600", kAddress,
            "10:10:01 Session aborted"}),
       {R("@1 +0 -O--"), R("@601 +0 -O--")}},
      {"a call line inside a session is not remembered",
       Log({"09:00:00 Answering call", "10:00:00 CONNECT 33600", "10:00:00 Dialling 1:1/1",
            kAddress, "10:00:01 Session aborted", "10:10:00 CONNECT 33600", kAddress,
            "10:10:01 Session aborted"}),
       {R("@1 +0 I---"), R("@601 +0 I---")}},
      {"a call line lasts past a dropped session",
       Log({"09:00:00 Dialling 1:1/1", "10:00:00 CONNECT", "10:00:00 Password failure? x", kAddress,
            "10:00:01 Session aborted", "10:01:00 CONNECT", kAddress, "10:01:01 Session aborted"}),
       {R("@61 +0 -O--")}},
      {"Session completed without its blank does not close",
       Log({"10:00:00 From a", kAddress, "10:00:01 Session completed", "10:00:02 To b",
            "10:00:02    Address : 1:1/1", "10:00:03 Session completed successfully"}),
       {R("@3 +0 I-C-")}},
      {"a new opening line does not end the open session",
       Log({"10:00:00 From a", "10:00:00 Handshake time - 1", kAddress, "10:00:10 To b",
            "10:00:20    Address : 1:1/1", "10:00:30 Session aborted"}),
       {R("@0 +30 I---")}},
      {"the end of the file closes a session",
       Log({"10:00:00 From x", kAddress, "10:00:05 Receiving 'A' (1b)"}),
       {R("@5 +0 I---")}},
      {"the same without the last line end",
       Log({"10:00:00 From x", kAddress}) + Line("10:00:05 Receiving 'A' (1b)"),
       {R("@5 +0 I---")}},
      {"the last line is never an opening line",
       Log({"10:00:00 From x", kAddress, "10:00:01 Session aborted", "10:01:00 From y"}),
       {R("@1 +0 I---")}},
      {"a log of an opening line", Log({"10:00:00 From x"}), {}},
  });
}

TEST(ParseSessions, LineEnds) {
  const std::initializer_list<std::string_view> session = {
      "10:00:00 From x", "10:00:00 Handshake time - 1", kAddress, "10:00:30 Session aborted"};
  const std::string whole = R("@0 +30 I---");
  ExpectRecords({
      {"CR LF", Log(session, "\r\n"), {whole}},
      {"LF", Log(session, "\n"), {whole}},
      {"CR", Log(session, "\r"), {whole}},
      // LF CR, CR CR and LF LF end a line and then an empty one.
      {"LF CR", Log(session, "\n\r"), {whole}},
      {"CR CR", Log(session, "\r\r"), {whole}},
      {"mixed",
       Line(session.begin()[0]) + "\n" + Line(session.begin()[1]) + "\r" +
           Line(session.begin()[2]) + "\r\n" + Line(session.begin()[3]),
       {whole}},
      // Left open, the session ends with the empty line after the last LF:
      // its time is 0.
      {"open, LF CR",
       Log({"10:00:00 From x", "10:00:00 Handshake time - 1", kAddress}, "\n\r"),
       {R("@0 +-1068372000 I---")}},
      {"open, CR LF",
       Log({"10:00:00 From x", "10:00:00 Handshake time - 1", kAddress}, "\r\n"),
       {R("@0 +0 I---")}},
  });
}

TEST(ParseSessions, Evaluation) {
  const std::initializer_list<std::string_view> body = {
      "09:59:00 From 10.0.0.1", "10:00:00 Handshake time - 1 sec", kAddress,
      "10:05:00 Hydra: End of batch", "10:04:00 Hydra transfer protocol complete"};
  ExpectRecords({
      // The last protocol line wins over the last end of batch...
      {"completed",
       Log(body) + Log({"10:06:00 Session completed successfully"}),
       {R("@0 +240 I-C-")}},
      // ... but an aborted session runs to its last line.
      {"aborted", Log(body) + Log({"10:06:00 Session aborted"}), {R("@0 +360 I---")}},
      {"no handshake",
       Log({"09:59:00 From x", kAddress, "10:01:00 Session aborted"}),
       {R("@60 +0 I---")}},
      {"no handshake, an end of batch",
       Log({"09:59:00 From x", kAddress, "10:00:30 x: End of batch",
            "10:01:00 Session completed "}),
       {R("@60 +-30 I---")}},
      {"dropped: a password failure",
       Log({"10:00:00 From x", kAddress, "10:00:00 Password failure? bad",
            "10:00:01 Session completed successfully"}),
       {}},
      {"dropped: no address line",
       Log({"10:00:00 From x", "10:00:01 Session completed successfully"}),
       {}},
      {"password-protected",
       Log({"10:00:00 From x", "10:00:00 Password-protected session", kAddress,
            "10:00:01 Session aborted"}),
       {R("@1 +0 I--P")}},
      {"the address trimmed and cut at a blank",
       Log({"10:00:00 From a", "10:00:00    Address :   \t2:1/2 3:4/5  ",
            "10:00:30 Session aborted"}),
       {R("@30 +0 I---", "2:1/2.0 r0/0 s0/0")}},
      {"the first address line",
       Log({"10:00:00 From a", "10:00:00    Address : 1:2/3", kAddress,
            "10:00:30 Session aborted"}),
       {R("@30 +0 I---", "1:2/3.0 r0/0 s0/0")}},
      {"transfers",
       Log({"10:00:00 From a", kAddress, "10:00:01 Receiving 'ABCD.SU0' (5,000b)",
            "10:00:02 Received ABCD.SU0", "10:00:03 Sending 'C:\\OUT\\A.PKT' (1,234b)",
            "10:00:04 Sent A.PKT", "10:00:05 Sending 'B.PKT' (9b)", "10:00:30 Session aborted"}),
       {R("@30 +0 I---", "2:5020/1234.5 r5000/1 s1234/1")}},
  });
}

TEST(ParseSessions, TimesShiftedByTheRunsBias) {
  const std::string log =
      Log({"10:00:00 From x", "10:00:00 Handshake time - 1", kAddress, "10:00:30 Session aborted"});
  EXPECT_EQ(Parse(log, kRunBytes, {true, -180}), std::vector<std::string>{R("@-10800 +30 I---")});
  EXPECT_EQ(Parse(log, kRunBytes, {true, 90}), std::vector<std::string>{R("@5400 +30 I---")});
  // Without UseUtc the bias is not looked at.
  EXPECT_EQ(Parse(log, kRunBytes, {false, -180}), std::vector<std::string>{R("@0 +30 I---")});
}

// Logs of the rules' texts in every arrangement: lines of the framing,
// evaluation and transfer texts, with their parameters drawn from few values
// so that names and sizes meet; columns moved, texts put into other lines,
// letter case changed, stray bytes, and every kind of line end. Long logs
// have no closing lines and no password failure: one session of hundreds of
// lines, whose transfers are accounted for in another way.
TEST(ParseSessions, AgreesWithTheRulesAsWrittenOnEveryArrangement) {
  for (std::uint32_t seed = 0; seed < 3300; ++seed) {
    TLogMaker maker(seed, seed >= 3000);
    const std::string log = maker.Log();
    const TParseOptions options{seed % 3 == 0, static_cast<std::int32_t>(seed % 1441) - 720};
    Parse(log, seed % 5 == 0 ? kRunBytes : seed % 97 + 1, options);
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << seed;
      return;
    }
  }
}

// Where a part ends: after its first line that closes a session and starts
// `from` bytes or more into it, its terminator included, found line by line
// as the reader splits lines; -1 where no such line comes.
std::int64_t PlainPartEnd(std::string_view log, std::size_t from) {
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t stop = std::min(log.find_first_of("\r\n", start), log.size());
    std::size_t next = stop;
    if (stop < log.size()) next += log.substr(stop, 2) == "\r\n" ? std::size_t{2} : std::size_t{1};
    if (start >= from && IsClosingLine(log.substr(start, stop - start))) {
      return static_cast<std::int64_t>(next);
    }
    start = next;
  }
  return -1;
}

// A parse told where its part ends gives the records of the log up to there,
// and says where that is, for every place the end may be looked for from,
// however the log comes in runs.
TEST(ParseSessions, APartEndsAfterItsFirstClosingLineFromWhereItIsLookedFor) {
  for (std::uint32_t seed = 0; seed < 60; ++seed) {
    std::string log;
    for (std::uint32_t k = 0; k < 3; ++k) log += TLogMaker(seed * 3 + k, false).Log() + "\r\n";
    const std::size_t runBytes = seed % 2 == 0 ? kRunBytes : seed % 37 + 1;
    for (std::size_t from = 0; from <= log.size(); from += 1 + seed % 7) {
      const std::int64_t end = PlainPartEnd(log, from);
      const std::string_view upTo =
          end < 0 ? std::string_view(log)
                  : std::string_view(log).substr(0, static_cast<std::size_t>(end));
      TRecords whole;
      ParseSessions(upTo, {}, whole);
      TTextSource source(log, runBytes);
      TRecords records;
      TPartEnd part{static_cast<std::int64_t>(from)};
      ParseSessions(source, {}, records, &part);
      EXPECT_EQ(records.shown, whole.shown) << seed << ", from " << from;
      EXPECT_EQ(part.at, end) << seed << ", from " << from;
    }
    if (testing::Test::HasFailure()) return;
  }
}

// The same logs read from a file a few bytes at a time: a session's lines
// stay valid while the reader moves them to take in more of the file.
TEST(ParseSessions, AFileReadInSmallChunksGivesTheRecordsOfItsBytes) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("kelvo-parser-" + std::to_string(std::random_device()()) + ".log");
  for (std::uint32_t seed = 2900; seed < 3100; ++seed) {
    TLogMaker maker(seed, seed >= 3000);
    const std::string log = maker.Log();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << log;
    TRecords records;
    {
      io::TFileLineReader reader(file.string(), nullptr, seed % 23 + 1);
      TReaderSource source(reader);
      ParseSessions(source, {}, records);
    }
    EXPECT_EQ(records.shown, Parse(log)) << "seed " << seed;
    if (testing::Test::HasFailure()) break;
  }
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

// A log that another process cuts at `cut` while it is read: the source
// says so for the lines it gave.
class TCutSource final : public TLogSource {
 public:
  TCutSource(std::string_view text, std::size_t cut) : text_(text), source_(text, 16), cut_(cut) {}
  using TLogSource::NextRun;
  std::string_view NextRun(bool& last, const char*& keep) override {
    return source_.NextRun(last, keep);
  }
  const char* ReadableEnd() const noexcept override { return source_.ReadableEnd(); }
  bool StillHolds(std::string_view line) override {
    return static_cast<std::size_t>(line.data() - text_.data()) + line.size() + 1 <= cut_;
  }

 private:
  std::string_view text_;
  TTextSource source_;
  std::size_t cut_;
};

TEST(ParseSessions, ASessionCutAwayIsDropped) {
  const std::string first = Log({"10:00:00 From x", kAddress, "10:00:01 Session aborted"});
  const std::string log = first + Log({"10:01:00 From y", kAddress, "10:01:01 Session aborted"});
  // A session stays while the log holds its last line and the first byte of
  // that line's end.
  for (std::size_t cut = 0; cut <= log.size(); ++cut) {
    TCutSource source(log, cut);
    TRecords records;
    ParseSessions(source, {}, records);
    const std::size_t kept =
        (cut >= first.size() - 1 ? 1u : 0u) + (cut >= log.size() - 1 ? 1u : 0u);
    EXPECT_EQ(records.shown.size(), kept) << cut;
  }
}

// Gives the log in runs of 16 bytes and fails at the second run.
class TFailingSource final : public TLogSource {
 public:
  explicit TFailingSource(std::string_view text) : source_(text, 16) {}
  using TLogSource::NextRun;
  std::string_view NextRun(bool& last, const char*& keep) override {
    if (++runs_ == 2) throw platform::EOSError(5, "Input/output error");
    return source_.NextRun(last, keep);
  }
  const char* ReadableEnd() const noexcept override { return source_.ReadableEnd(); }
  bool StillHolds(std::string_view) override { return true; }

 private:
  TTextSource source_;
  int runs_ = 0;
};

TEST(ParseSessions, AnErrorOfTheSourcePassesThrough) {
  const std::string log = Log({"10:00:00 From x", kAddress, "10:00:01 Session aborted"});
  TFailingSource source(log);
  TRecords records;
  EXPECT_THROW(ParseSessions(source, {}, records), platform::EOSError);
  EXPECT_TRUE(records.shown.empty());
}

}  // namespace
}  // namespace converter
