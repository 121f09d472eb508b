#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "converter/rules/session_reference.h"
#include "converter/rules/transfers.h"

namespace converter {
namespace {

// A log line: two columns of prefix, the timestamp, a blank, the event text.
std::string Line(const std::string& event) {
  return "  09 Nov 2003 15:22:01 " + event;
}

struct Session {
  std::vector<std::string> texts;
  std::vector<std::string_view> views;
  explicit Session(std::vector<std::string> events) {
    for (const std::string& e : events) texts.push_back(Line(e));
    for (const std::string& t : texts) views.emplace_back(t);
  }
  record::THistRec Account() const {
    record::THistRec rec{};
    AccountTransfers(TClassifiedSession(views).View(), rec);
    return rec;
  }
};

struct Transfer {
  std::int32_t bytesReceived;
  int filesReceived;
  std::int32_t bytesSent;
  int filesSent;
};

// The sums of the session's transfers, which the rules as written give too.
void ExpectTransfer(const std::vector<std::string>& events, const Transfer& want) {
  const Session session(events);
  const record::THistRec rec = session.Account();
  EXPECT_EQ(rec.BytesReceived, want.bytesReceived);
  EXPECT_EQ(rec.FilesReceived, want.filesReceived);
  EXPECT_EQ(rec.BytesSent, want.bytesSent);
  EXPECT_EQ(rec.FilesSent, want.filesSent);
  record::THistRec plain{};
  reference::AccountTransfers(session.texts, plain);
  EXPECT_EQ(plain.BytesReceived, want.bytesReceived);
  EXPECT_EQ(plain.FilesReceived, want.filesReceived);
  EXPECT_EQ(plain.BytesSent, want.bytesSent);
  EXPECT_EQ(plain.FilesSent, want.filesSent);
}

TEST(AccountTransfers, SentFiles) {
  // Confirmed at once, confirmed later, never confirmed.
  ExpectTransfer({"Sending 'C:\\OUT\\A.PKT' (1,234b)", "Sent A.PKT"}, {0, 0, 1234, 1});
  ExpectTransfer({"Sending 'C:\\OUT\\A.PKT' (100b)", "Sending 'B.PKT' (50b)", "Sent B.PKT",
                  "Something else", "Sent A.PKT"},
                 {0, 0, 150, 2});
  ExpectTransfer({"Sending 'C:\\OUT\\A.PKT' (100b)", "Sent C.PKT"}, {0, 0, 0, 0});
  // The name is matched as a substring of the confirmation.
  ExpectTransfer({"Sending 'A.PKT' (100b)", "Sent XA.PKT"}, {0, 0, 100, 1});
  // A confirmation before the sending line does not count.
  ExpectTransfer({"Sent A.PKT", "Sending 'A.PKT' (100b)"}, {0, 0, 0, 0});
  // A second name: confirmed under it, sized from word 4.
  ExpectTransfer({"Sending 'C:\\OUT\\A.PKT' -> 'B.PKT' (98b)", "Sent B.PKT"}, {0, 0, 98, 1});
  ExpectTransfer({"Sending 'C:\\OUT\\A.PKT' -> 'B.PKT' (98b)", "Sent A.PKT"}, {0, 0, 0, 0});
  // A size word of one character is an empty size.
  ExpectTransfer({"Sending 'A.PKT' (b)", "Sent A.PKT"}, {0, 0, 0, 1});
  // Sizes of ten digits and more, with commas anywhere or other bytes in
  // them, are read as the number the digits and commas make, or 0.
  for (const auto& [size, bytes] :
       std::vector<std::pair<std::string, std::int32_t>>{{"1,234,567,890b", 1234567890},
                                                         {"2,147,483,648b", 0},
                                                         {"9,999,999,999b", 0},
                                                         {",,,,,,,,,,,,,,,,,,,,5b", 5},
                                                         {"12a4b", 0},
                                                         {"000000000000000000042b", 42}}) {
    ExpectTransfer({"Sending 'A.PKT' (" + size + ")", "Sent A.PKT"}, {0, 0, bytes, 1});
  }
  // The sending line confirms itself when it holds " Sent " and the name.
  ExpectTransfer({"Sending 'A.PKT' (10b) Sent "}, {0, 0, 10, 1});
}

TEST(AccountTransfers, ReceivedFiles) {
  ExpectTransfer({"Receiving 'ABCD.SU0' (5,000b)", "Received ABCD.SU0"}, {5000, 1, 0, 0});
  ExpectTransfer({"Receiving 'ABCD.SU0' (5,000b)"}, {0, 0, 0, 0});
  // Resumed: the offset is taken off.
  ExpectTransfer(
      {"Receiving 'ABCD.SU0' (5000b)", "Receiving from offset 1,000", "Received ABCD.SU0"},
      {4000, 1, 0, 0});
  // The offset line must stand right after, at column 24.
  ExpectTransfer(
      {"Receiving 'ABCD.SU0' (5000b)", "x", "Receiving from offset 1,000", "Received ABCD.SU0"},
      {5000, 1, 0, 0});
  ExpectTransfer(
      {"Receiving 'ABCD.SU0' (5000b)", " Receiving from offset 1,000", "Received ABCD.SU0"},
      {5000, 1, 0, 0});
  // Part of a larger file: its size less the offset, no file, confirmed or not.
  ExpectTransfer({"Receiving 'BIG.ZIP' (250,000b)", "Receiving from offset 1000",
                  "Part of 'BIG.ZIP' (1,000,000b)", "Received BIG.ZIP"},
                 {999000, 0, 0, 0});
  // Four lines on, " Part of '" no longer counts.
  ExpectTransfer({"Receiving 'BIG.ZIP' (250b)", "a", "b", "c", "Part of 'BIG.ZIP' (1,000b)",
                  "Received BIG.ZIP"},
                 {250, 1, 0, 0});
  // A received file under a second name: sized from word 4, confirmed under word 1.
  ExpectTransfer({"Receiving 'A.PKT' -> 'B.PKT' (77b)", "Received A.PKT"}, {77, 1, 0, 0});
  ExpectTransfer({"Receiving 'A.PKT' -> 'B.PKT' (77b)", "Received B.PKT"}, {0, 0, 0, 0});
  // A request is counted on its own, on top of a confirmation.
  ExpectTransfer({"Receiving 'C:\\IN\\NODE.req' (64b)", "Received NODE.req"}, {128, 2, 0, 0});
  ExpectTransfer({"Receiving 'C:\\IN\\NODE.REQ' (64b)"}, {64, 1, 0, 0});
  ExpectTransfer({"Receiving 'C:\\IN\\NODE.REQX' (64b)"}, {0, 0, 0, 0});
  // The last line of the session gets no offset and no part-of size.
  ExpectTransfer({"Received LAST.PKT", "Receiving 'LAST.PKT' (9b)"}, {0, 0, 0, 0});
}

TEST(AccountTransfers, SumsWrap) {
  std::vector<std::string> events;
  for (int i = 0; i < 256; ++i) {
    events.push_back("Sending 'F" + std::to_string(i) + ".PKT' (10b)");
    events.push_back("Sent F" + std::to_string(i) + ".PKT");
  }
  ExpectTransfer(events, {0, 0, 2560, 0});
  ExpectTransfer({"Receiving 'A' (2147483647b)", "Received A", "Receiving 'B' (2b)", "Received B"},
                 {-2147483647, 2, 0, 0});
  // An offset beyond the size makes the sum negative; beyond the range it is 0.
  ExpectTransfer({"Receiving 'A' (10b)", "Receiving from offset 20", "Received A"}, {-10, 1, 0, 0});
  ExpectTransfer({"Receiving 'A' (10b)", "Receiving from offset 99999999999", "Received A"},
                 {10, 1, 0, 0});
}

TEST(LineSearch, FirstLastFromAndBoth) {
  const Session s({"Sent A", "x", "Sent B Sent A", "Handshake time - 1"});
  const TClassifiedSession classified(s.views);
  const TSession session = classified.View();
  EXPECT_EQ(FindLine(session, lcSent), 0);
  EXPECT_EQ(FindLastLine(session, lcSent), 2);
  EXPECT_EQ(FindLineFrom(session, lcSent, 1), 2);
  EXPECT_EQ(FindLineFrom(session, lcSent, 4), -1);
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "B", 0), 2);
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "C", 0), -1);
  EXPECT_EQ(FindLineBothFrom(session, lcSent, "", 0), -1);
  EXPECT_EQ(FindLastLine(session, lcReceived), -1);
  EXPECT_EQ(FindLine(session, lcHandshake), 3);
}

TEST(ClassifyLine, FindsEveryTextWhereverItStands) {
  struct Case {
    std::string line;
    std::uint16_t bits;
  };
  const Case cases[] = {
      {"Password failure?", lcPasswordFailure},
      {"xx Handshake time - ", lcHandshake},
      {"Hydra: End of batch", lcEndOfBatch},
      {"a transfer protocol complete", lcProtocolComplete},
      {"   Address : 2:1/1", lcAddress},
      {"Password-protected session", lcPasswordProtected},
      {"Session completed successfully", lcCompletedSuccess},
      {"Sending 'A'", lcSending},
      {"x Sent A", lcSent},
      {"Receiving 'A'", lcReceiving},
      {"x Received A", lcReceived},
      {"x Part of 'A'", lcPartOf},
      // Anchors at the very start and end, texts cut short, letter case.
      {"Sent ", 0},
      {" Sent", 0},
      {"sending '", 0},
      {"  Address : ", 0},
      {"Handshake time - ", 0},
      {"Password failure", 0},
      {" transfer protocol complet", 0},
      // Several texts in one line, one of them across a 16-byte step.
      {"0123456789abcde Sent Receiving 'A' Part of 'B' Received x",
       lcSent | lcReceiving | lcPartOf | lcReceived},
      {std::string(40, 'S') + "Sending 'x" + std::string(40, 'R'), lcSending},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyLine(c.line), c.bits) << '"' << c.line << '"';
    // Wherever it stands in a longer line, the text is found the same way.
    for (std::size_t pad = 1; pad < 20; ++pad) {
      const std::string padded = std::string(pad, '.') + c.line + std::string(pad, '.');
      EXPECT_EQ(ClassifyLine(padded), c.bits) << pad << " \"" << c.line << '"';
    }
  }
}

TEST(TextTests, AtColumnMeansTheFirstOccurrence) {
  EXPECT_TRUE(AtColumn("  09 Nov 2003 15:22:01 To 2:5020/1", " To ", 23));
  EXPECT_FALSE(AtColumn("x To " + std::string(17, 'A') + " To 2:5020/1", " To ", 23));
  EXPECT_TRUE(AtColumn("x Tx " + std::string(17, 'A') + " To 2:5020/1", " To ", 23));
  EXPECT_FALSE(AtColumn("  09 Nov 2003 15:22:01 to 2:5020/1", " To ", 23));
  EXPECT_FALSE(AtColumn("short", " To ", 23));
  EXPECT_FALSE(AtColumn("  09 Nov 2003 15:22:01 To", " To ", 23));
  EXPECT_TRUE(AtColumnUpper("  09 Nov 2003 15:22:01 Connect 33600", " CONNECT", 23));
  EXPECT_TRUE(AtColumnUpper("  09 Nov 2003 15:22:01 cOnNeCt", " CONNECT", 23));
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
          if (at + text.size() > with.size()) return;
          for (std::size_t k = 0; k < text.size(); ++k) {
            const char c = text[k];
            with[at + k] =
                random() % 2 != 0 && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
          }
        };
        if (random() % 2 != 0) put(column - 1);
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

}  // namespace
}  // namespace converter
