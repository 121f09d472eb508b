/*
 * Checks the reports' output byte for byte, so a changed column width, rounding or sort order
 * fails here. Each test builds records by hand, passes them to a ListWriter, NodeSummary or
 * DaySummary, and captures what that writes through a TextOut into a string. The expected rows are
 * sums of the records' values, so a changed record needs its row and the total worked out again.
 */
#include "kelvostat/reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvostat/calendar.h"

namespace kelvostat {
namespace {

using converter::hfCompleted;
using converter::hfIncoming;
using converter::hfOutgoing;
using converter::hfPasswordProtected;
using converter::THistRec;

// Keeps what a TextOut hands on. It appends, because the text may arrive in several pieces.
class StringSink : public TextSink {
 public:
  void Write(std::string_view bytes) override { text += bytes; }
  std::string text;
};

// A record in short form. It is an aggregate, so tests can list the values by position; start is
// 64 bits wide because the dates are computed as std::int64_t, which braces would refuse to narrow
// at run time.
struct Rec {
  std::uint16_t zone, net, node, point;
  std::int64_t start;
  std::int32_t duration, received, sent;
  std::uint8_t filesIn, filesOut;
  std::uint16_t flags;
  operator THistRec() const {
    // Filled by position, so the order here must follow the fields of THistRec.
    return THistRec{zone,     net,      node, point,   static_cast<std::int32_t>(start),
                    duration, received, sent, filesIn, filesOut,
                    flags};
  }
};

constexpr std::int64_t kNov9 = 1068336000;  // 2003-11-09 00:00:00

// 55322 seconds are 15 * 3600 + 22 * 60 + 2, hence the 15:22:02 expected below; the three flags
// read I-CP as text and 13 as a number.
const Rec kOrdinary{2,
                    5020,
                    1234,
                    0,
                    kNov9 + 55322,
                    5,
                    12345,
                    2048,
                    1,
                    1,
                    hfIncoming | hfCompleted | hfPasswordProtected};
// Pushes the numbers to the limits of their fields. The byte counters are signed in the record but
// shown unsigned: -1 reads 4294967295 and the least value 2147483648, while the duration keeps its
// sign.
const Rec kExtreme{65535, 65535,           65535, 65535, 0, -2147483647 - 1,
                   -1,    -2147483647 - 1, 255,   255,   0};

template <class Write>
std::string Output(Write write) {
  StringSink sink;
  TextOut out(sink);
  write(out);
  // TextOut buffers, so without the flush the string could still lack the end of the text.
  out.Flush();
  return sink.text;
}

TEST(ListWriter, EachFormat) {
  struct Case {
    ListFormat format;
    std::string expected;
  };
  const Case cases[] = {
      {ListFormat::kText,
       "Address                  Start                     Duration    Received  Files        Sent"
       "  Files  Flags\n"
       "2:5020/1234.0            2003-11-09 15:22:02        0:00:05       12345      1        2048"
       "      1  I-CP\n"
       "65535:65535/65535.65535  1970-01-01 00:00:00  -596523:14:08  4294967295    255  2147483648"
       "    255  ----\n"},
      {ListFormat::kCsv,
       "Zone,Net,Node,Point,StartTime,Duration,BytesReceived,BytesSent,FilesReceived,FilesSent,"
       "Flags\n"
       "2,5020,1234,0,2003-11-09 15:22:02,5,12345,2048,1,1,I-CP\n"
       "65535,65535,65535,65535,1970-01-01 00:00:00,-2147483648,4294967295,2147483648,255,255,"
       "----\n"},
      {ListFormat::kJson,
       "{\"Zone\":2,\"Net\":5020,\"Node\":1234,\"Point\":0,\"StartTime\":1068391322,"
       "\"Duration\":5,\"BytesReceived\":12345,\"BytesSent\":2048,\"FilesReceived\":1,"
       "\"FilesSent\":1,\"Flags\":13}\n"
       "{\"Zone\":65535,\"Net\":65535,\"Node\":65535,\"Point\":65535,\"StartTime\":0,"
       "\"Duration\":-2147483648,\"BytesReceived\":4294967295,\"BytesSent\":2147483648,"
       "\"FilesReceived\":255,\"FilesSent\":255,\"Flags\":0}\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Output([&](TextOut& out) {
                ListWriter writer(out, c.format);
                writer.Add(kOrdinary);
                writer.Add(kExtreme);
                writer.Finish();
              }),
              c.expected);
    // Without records only the header is left, and JSON Lines has none.
    const std::string header = c.expected.substr(0, c.expected.find('\n') + 1);
    // The header is cut from the expected text together with its newline. For JSON that first line
    // is a record, so the empty string is expected instead.
    EXPECT_EQ(Output([&](TextOut& out) { ListWriter(out, c.format).Finish(); }),
              c.format == ListFormat::kJson ? "" : header);
  }
}

TEST(NodeSummary, SumsPerAddressAndSortsByTrafficOrAddress) {
  // 2:5020/1234.0 adds up to 1500 + 500 bytes in 100 + 50 seconds, shown as 13 B/s. The -30
  // seconds of 2:5030/15.0 count as none, which leaves no time to divide by and a dash for the
  // throughput.
  const std::vector<Rec> records = {
      {2, 5020, 1234, 0, kNov9, 100, 1000, 500, 2, 1,
       hfIncoming | hfCompleted | hfPasswordProtected},
      {2, 5030, 15, 0, kNov9 + 10, -30, 400, 0, 1, 0, hfOutgoing},
      {2, 5020, 1234, 0, kNov9 + 20, 50, 500, 0, 1, 0, hfOutgoing | hfCompleted},
      // A point is an address of its own; wrapped counters sum past 2^32.
      {2, 5020, 1234, 1, kNov9 + 30, 86400, -1, -1, 255, 255, hfIncoming | hfCompleted},
      {2, 5030, 15, 0, kNov9 + 40, 0, 0, 0, 0, 0, hfIncoming},
  };
  NodeSummary summary;
  for (const Rec& r : records) summary.Add(r);

  EXPECT_EQ(Output([&](TextOut& out) { summary.Print(out, NodeSummary::Order::kTraffic); }),
            "Address        Sessions  In  Out  Completed  Failed  Protected    Received  Files"
            "        Sent  Files          Online  Throughput\n"
            "2:5020/1234.1         1   1    0          1       0          0  4294967295    255"
            "  4294967295    255  1 day 00:00:00  97.1 KiB/s\n"
            "2:5020/1234.0         2   1    1          2       0          1        1500      3"
            "         500      1         0:02:30      13 B/s\n"
            "2:5030/15.0           2   1    1          0       2          0         400      1"
            "           0      0         0:00:00           -\n"
            "Total                 5   3    2          3       2          1  4294969195    259"
            "  4294967795    256  1 day 00:02:30  96.9 KiB/s\n");

  const std::string byAddress =
      Output([&](TextOut& out) { summary.Print(out, NodeSummary::Order::kAddress); });
  // The newline in front ties each match to the start of a row.
  EXPECT_LT(byAddress.find("\n2:5020/1234.0"), byAddress.find("\n2:5020/1234.1"));
  EXPECT_LT(byAddress.find("\n2:5020/1234.1"), byAddress.find("\n2:5030/15.0"));
  EXPECT_LT(byAddress.find("\n2:5030/15.0"), byAddress.find("\nTotal"));
}

TEST(NodeSummary, EqualTrafficFallsBackToAddressOrder) {
  NodeSummary summary;
  // Added out of order with 20 bytes each. 700 must come after 9, so ties are compared as numbers,
  // not as text.
  for (const int node : {9, 3, 700, 5}) {
    summary.Add(Rec{1, 1, static_cast<std::uint16_t>(node), 0, kNov9, 1, 10, 10, 0, 0, hfIncoming});
  }
  // 30 bytes received and none sent beat 10 + 10, so the last node added comes first.
  summary.Add(Rec{1, 1, 8, 0, kNov9, 1, 30, 0, 0, 0, hfIncoming});
  const std::string text =
      Output([&](TextOut& out) { summary.Print(out, NodeSummary::Order::kTraffic); });
  std::vector<std::string> firstColumn;
  // Starts at the newline that ends the header and steps from row to row; the last newline has
  // nothing after it and ends the walk.
  for (std::size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1)) {
    firstColumn.push_back(text.substr(at + 1, text.find(' ', at + 1) - at - 1));
  }
  EXPECT_EQ(firstColumn, (std::vector<std::string>{"1:1/8.0", "1:1/3.0", "1:1/5.0", "1:1/9.0",
                                                   "1:1/700.0", "Total"}));
}

TEST(DaySummary, DaysWithBarsQuietDaysAndFoldedRuns) {
  const std::int64_t nov1 = *ParseDate("2003-11-01") * kSecondsPerDay;
  // November 1 has 8000 bytes and the full bar of 40 marks, so the 2000 of November 2 get 10. The
  // second session starts in the last second of November 1, and its -5 seconds add nothing to the
  // 60 online.
  const std::vector<Rec> records = {
      {2, 5020, 1, 0, nov1 + 100, 60, 3000, 1000, 1, 1, hfIncoming | hfCompleted},
      {2, 5020, 2, 0, nov1 + 86399, -5, 2000, 2000, 1, 1, hfOutgoing},
      {2, 5020, 1, 0, nov1 + 86400, 10, 1000, 1000, 0, 0, hfIncoming},
      // A quiet day, then one byte: a mark all the same.
      {2, 5020, 1, 0, nov1 + 3 * 86400 + 5, 3600, 1, 0, 0, 0, hfIncoming},
      // Eight quiet days are folded.
      {2, 5020, 1, 0, nov1 + 12 * 86400, 0, 0, 0, 0, 0, hfIncoming},
      // Out of order, as records of a second file are: still its own day.
      {2, 5020, 1, 0, nov1 + 86400 + 7, 20, 0, 0, 0, 0, hfIncoming},
  };
  DaySummary summary;
  for (const Rec& r : records) summary.Add(r);
  EXPECT_EQ(Output([&](TextOut& out) { summary.Print(out); }),
            "Date        Day  Sessions  Received  Sent   Online  Traffic\n"
            "2003-11-01  Sat         2      5000  3000  0:01:00  "
            "########################################\n"
            "2003-11-02  Sun         2      1000  1000  0:00:30  ##########\n"
            "2003-11-03  Mon         0         0     0  0:00:00\n"
            "2003-11-04  Tue         1         1     0  1:00:00  #\n"
            "2003-11-05 .. 2003-11-12  no sessions for 8 days\n"
            "2003-11-13  Thu         1         0     0  0:00:00\n"
            "Total                   6      6001  4000  1:01:30\n");
}

TEST(DaySummary, NothingButTheTotal) {
  DaySummary summary;
  // The first column is then only as wide as the word Total, since widths follow the content.
  EXPECT_EQ(Output([&](TextOut& out) { summary.Print(out); }),
            "Date   Day  Sessions  Received  Sent   Online  Traffic\n"
            "Total              0         0     0  0:00:00\n");
}

}  // namespace
}  // namespace kelvostat
