#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "converter/rules/session_reference.h"
#include "converter/rules/transfer_rules.h"
#include "converter/rules/transfers.h"
#include "converter/scan/classified_session.h"
#include "converter/scan/confirmations.h"
#include "converter/scan/log_sessions.h"
#include "converter/scan/transfer_text.h"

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
  record::THistRec Account(TTransferAccount account) const {
    record::THistRec rec{};
    account(TClassifiedSession(views).View(), rec);
    return rec;
  }
};

// The four transfer fields, for comparing records.
auto Fields(const record::THistRec& rec) {
  return std::make_tuple(rec.BytesReceived, rec.FilesReceived, rec.BytesSent, rec.FilesSent);
}

struct Transfer {
  std::int32_t bytesReceived;
  int filesReceived;
  std::int32_t bytesSent;
  int filesSent;
};

// The sums of the session's transfers: the rules' own, the scan's fast ways
// and the rules as written in the reference all give them.
void ExpectTransfer(const std::vector<std::string>& events, const Transfer& want) {
  const Session session(events);
  const auto wanted =
      std::make_tuple(want.bytesReceived, static_cast<std::uint8_t>(want.filesReceived),
                      want.bytesSent, static_cast<std::uint8_t>(want.filesSent));
  EXPECT_EQ(Fields(session.Account(AccountTransfers)), wanted) << "rules";
  EXPECT_EQ(Fields(session.Account(AccountTransfersFast)), wanted) << "scan";
  record::THistRec plain{};
  reference::AccountTransfers(session.texts, plain);
  EXPECT_EQ(Fields(plain), wanted) << "reference";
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

// Sessions of every kind of transfer, at both sides of the length where the
// scan's ways find a session's confirmations at once (kShortSession): the
// scan, the rules' own and the reference give the same sums. The transfers
// stand at the start, the end and across the session, confirmed at once,
// later, by a line before (no confirmation), under a part of their name or
// never; parts of larger files, resumed ones, requests and second names
// among them.
TEST(AccountTransfers, TheScansWaysAnswerAsTheRulesOnEitherSideOfALongSession) {
  const std::vector<std::vector<std::string>> kinds = {
      {"Sending 'C:\\OUT\\A%.PKT' (1,234b)", "Sent A%.PKT, 1234 bytes"},
      {"Sending 'A%.PKT' (10b)", "x", "Sent XA%.PKT"},
      {"Sent B%.PKT", "Sending 'B%.PKT' (7b)"},
      {"Sending 'C:\\OUT\\C%.PKT' -> 'D%.PKT' (98b)", "Sent D%.PKT"},
      {"Sending 'C:\\OUT\\E%.PKT' -> 'F%.PKT' (98b)", "Sent E%.PKT"},
      {"Receiving 'G%.SU0' (5,000b)", "Received G%.SU0, 5000 bytes"},
      {"Receiving 'H%.SU0' (5000b)", "Receiving from offset 1,000", "Received H%.SU0"},
      {"Receiving 'I%.ZIP' (250b)", "Receiving from offset 10", "Part of 'I%.ZIP' (1,000b)",
       "Received I%.ZIP"},
      {"Receiving 'C:\\IN\\J%.req' (64b)", "Received J%.req"},
      {"Receiving 'K%.REQ' (64b)"},
      {"Receiving 'L%.PKT' -> 'M%.PKT' (77b)", "Received M%.PKT"},
      {"Receiving 'N%' (3b)", "Received N%"},
      {"Sending 'O%' (2b)", "Sent O%"},
      {"Sending 'P%' (1b) Sent P%"},
  };
  std::mt19937 random(5);
  for (const std::int32_t lines : {kShortSession - 1, kShortSession, kShortSession + 1,
                                   kShortSession + 2, 3 * kShortSession}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<std::string> events;
      while (static_cast<std::int32_t>(events.size()) < lines) {
        // The kinds' names numbered so that one is sometimes a part of
        // another's (7 of 17), and sometimes the same as an earlier one's.
        const std::string number = std::to_string(random() % 20);
        const auto& kind = kinds[random() % kinds.size()];
        for (std::string event : kind) {
          for (std::size_t at = event.find('%'); at != std::string::npos; at = event.find('%')) {
            event.replace(at, 1, number);
          }
          events.push_back(event);
        }
        if (random() % 3 == 0) events.push_back("Idle");
      }
      events.resize(static_cast<std::size_t>(lines));
      const Session session(events);
      const auto rules = Fields(session.Account(AccountTransfers));
      EXPECT_EQ(Fields(session.Account(AccountTransfersFast)), rules)
          << lines << " lines, round " << round;
      record::THistRec plain{};
      reference::AccountTransfers(session.texts, plain);
      EXPECT_EQ(Fields(plain), rules) << lines << " lines, round " << round;
    }
  }
}

// Ways that count the sessions given to their finder.
int findAllCalls = 0;
struct TCountingWays {
  using TWords = TTransferText;
  static std::int32_t FindConfirmation(const TSession& s, std::uint16_t confirmation,
                                       std::string_view name, std::int32_t from) noexcept {
    return FindLineBothFrom(s, confirmation, name, from);
  }
  static void FindAll(const TSession& s, std::uint16_t confirmation,
                      std::span<const TConfirmationQuery> queries,
                      std::vector<std::int32_t>& found) {
    ++findAllCalls;
    FindConfirmations(s, confirmation, queries, found);
  }
  static constexpr bool kHasFindAll = true;
  static constexpr TConfirmationFinder kFindAll = FindAll;
};

// A session longer than kShortSession has its sent and its received files'
// confirmations found at once, a shorter one none.
TEST(AccountTransfers, OnlyALongSessionGoesToTheFinder) {
  for (const std::int32_t lines : {std::int32_t{1}, kShortSession, kShortSession + 1}) {
    std::vector<std::string> events(static_cast<std::size_t>(lines), "Idle");
    events.front() = "Sending 'A.PKT' (5b)";
    events.back() = "Sent A.PKT";
    const Session session(events);
    findAllCalls = 0;
    record::THistRec rec{};
    AccountTransfersBy<TCountingWays>(TClassifiedSession(session.views).View(), rec);
    EXPECT_EQ(findAllCalls, lines > kShortSession ? 2 : 0) << lines << " lines";
    EXPECT_EQ(rec.BytesSent, lines > 1 ? 5 : 0) << lines << " lines";
  }
}

// A size read in one pass gives what the commas dropped and the rest read by
// StrToIntOr0 give: the usual sizes, and every shape that leaves the one
// pass (too many digits, a sign, a blank, a letter, hex, no digit at all).
TEST(ValueWithoutCommas, ReadsAsThePlainRule) {
  std::vector<std::string> texts = {"0",
                                    "7",
                                    "18,757",
                                    "453,693",
                                    "1,234,567",
                                    "999,999,999",
                                    "999999999",
                                    "1000000000",
                                    "1,000,000,000",
                                    "2147483647",
                                    "2147483648",
                                    "4294967296",
                                    "12345678901",
                                    ",",
                                    ",,",
                                    "",
                                    "1,",
                                    ",1",
                                    "1,,2",
                                    "-5",
                                    "+5",
                                    " 5",
                                    "5 ",
                                    "5b",
                                    "0x1F",
                                    "$1F",
                                    "x10",
                                    "0,x1",
                                    "00000000012",
                                    "000000001",
                                    "1.5"};
  texts.push_back(std::string(300, '1') + ",2");
  texts.push_back(std::string{'1', '\0', '2', '3'});
  texts.push_back(std::string{'1', '2', '\0'});
  for (const std::string_view text : texts) {
    EXPECT_EQ(transfer_rules::ValueWithoutCommas(text),
              transfer_rules::ValueWithoutCommasPlain(text))
        << '"' << text << '"';
  }
  EXPECT_EQ(transfer_rules::ValueWithoutCommas("453,693"), 453693);
  EXPECT_EQ(transfer_rules::ValueWithoutCommas("999,999,999"), 999999999);
}

}  // namespace
}  // namespace converter
