/*
 * Checks the list and the node, period and hour summaries as tables, CSV and JSON Lines. Records
 * made by hand go into a ListWriter or a summary through Add; Finish or Print then writes to a
 * TextOut that ends in a string. The ViewOptions passed to Print picks columns, form, order and
 * row limit, so one filled summary can be printed several times in different ways. Many expected
 * figures are sums or ratios of the records' values and have to be worked out again when a record
 * changes.
 */
#include "kelvostat/views.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvostat/calendar.h"

namespace kelvostat {
namespace {

using record::hfCompleted;
using record::hfIncoming;
using record::hfOutgoing;
using record::hfPasswordProtected;
using record::THistRec;

// Joins whatever pieces a TextOut hands on, so the tests need not know where it splits its output.
class StringSink : public TextSink {
 public:
  void Write(std::string_view bytes) override { text += bytes; }
  std::string text;
};

// Lets a test write a record as one row of numbers. The start is 64 bits wide, as a date plus an
// offset is, and is narrowed only when the row becomes a THistRec.
struct Rec {
  std::uint16_t zone, net, node, point;
  std::int64_t start;
  std::int32_t duration, received, sent;
  std::uint8_t filesIn, filesOut;
  std::uint16_t flags;
  // Implicit, so a Rec can be passed straight to the Add methods. The values are given by position
  // and have to keep the order of THistRec's fields.
  operator THistRec() const {
    return THistRec{zone,     net,      node, point,   static_cast<std::int32_t>(start),
                    duration, received, sent, filesIn, filesOut,
                    flags};
  }
};

constexpr std::int64_t kNov9 = 1068336000;  // 2003-11-09 00:00:00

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
// Received and sent are stored signed but come out unsigned, as 4294967295 and 2147483648. The
// minimum is written as a difference because 2147483648 alone does not fit a 32-bit int.
const Rec kExtreme{65535, 65535,           65535, 65535, 0, -2147483647 - 1,
                   -1,    -2147483647 - 1, 255,   255,   0};

// Every column, as wide as it comes: the views of --wide.
ViewOptions Wide() {
  ViewOptions view;
  view.Wide = true;
  return view;
}

ViewOptions ByKey() {
  ViewOptions view = Wide();
  view.Sort = SortKey::kKey;
  return view;
}

// Runs the callback against a fresh sink and returns all it wrote. The flush has to come before
// the string is read, as TextOut holds text back in its buffer.
template <class Write>
std::string Output(Write write) {
  StringSink sink;
  // Tables and JSON Lines take the line end given here; the CSV texts below end in \r\n all the
  // same.
  TextOut out(sink, "\n");
  write(out);
  out.Flush();
  return sink.text;
}

TEST(ListWriter, EachFormat) {
  struct Case {
    ListFormat format;
    std::string expected;
  };
  // The same two records in each form. Only CSV puts ' before the extreme duration, as it starts
  // with a minus sign; JSON keeps it a plain number, and the text form prints it as hours.
  const Case cases[] = {
      {ListFormat::kText,
       "Address                  Start                     Duration    Received  Files        Sent"
       "  Files  Flags\n"
       "2:5020/1234.0            2003-11-09 15:22:02        0:00:05       12345      1        2048"
       "      1  I-CP\n"
       "65535:65535/65535.65535  1970-01-01 00:00:00  -596523:14:08  4294967295    255  2147483648"
       "    255  ----\n"},
      // The address, the start and the flags as people and tools read them;
      // no field starts with a sign a spreadsheet takes for a formula.
      {ListFormat::kCsv,
       "Address,Start,Zone,Net,Node,Point,StartTime,Duration,BytesReceived,BytesSent,"
       "FilesReceived,FilesSent,Flags,Incoming,Outgoing,Completed,PasswordProtected\r\n"
       "2:5020/1234.0,2003-11-09 15:22:02,2,5020,1234,0,1068391322,5,12345,2048,1,1,13,true,"
       "false,true,true\r\n"
       "65535:65535/65535.65535,1970-01-01 00:00:00,65535,65535,65535,65535,0,'-2147483648,"
       "4294967295,2147483648,255,255,0,false,false,false,false\r\n"},
      {ListFormat::kJson,
       "{\"Address\":\"2:5020/1234.0\",\"Start\":\"2003-11-09 15:22:02\",\"Zone\":2,"
       "\"Net\":5020,\"Node\":1234,\"Point\":0,\"StartTime\":1068391322,\"Duration\":5,"
       "\"BytesReceived\":12345,\"BytesSent\":2048,\"FilesReceived\":1,\"FilesSent\":1,"
       "\"Flags\":13,\"Incoming\":true,\"Outgoing\":false,\"Completed\":true,"
       "\"PasswordProtected\":true}\n"
       "{\"Address\":\"65535:65535/65535.65535\",\"Start\":\"1970-01-01 00:00:00\","
       "\"Zone\":65535,\"Net\":65535,\"Node\":65535,\"Point\":65535,\"StartTime\":0,"
       "\"Duration\":-2147483648,\"BytesReceived\":4294967295,\"BytesSent\":2147483648,"
       "\"FilesReceived\":255,\"FilesSent\":255,\"Flags\":0,\"Incoming\":false,"
       "\"Outgoing\":false,\"Completed\":false,\"PasswordProtected\":false}\n"},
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
    // For CSV the cut at the newline keeps the \r before it. The first JSON line would be a
    // record, not a header, so nothing is expected there.
    EXPECT_EQ(Output([&](TextOut& out) { ListWriter(out, c.format).Finish(); }),
              c.format == ListFormat::kJson ? "" : header);
  }
}

TEST(NodeSummary, SumsPerAddressAndSortsByTrafficOrAddress) {
  // 2:5020/1234.1 has 2 * 4294967295 bytes in 86400 seconds, about 99421 B/s or 97.1 KiB/s. In the
  // total, 4294967295 + 1500 + 400 = 4294969195 no longer fits 32 bits, so the sums need wider
  // counters than the records.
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

  // Wide leaves the sort key at its default, which for nodes puts the most traffic, received and
  // sent together, first.
  EXPECT_EQ(Output([&](TextOut& out) { summary.Print(out, Wide()); }),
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

  // Printing leaves the sums in place, so the same summary is printed again in address order:
  // point 0 before point 1, net 5020 before 5030.
  const std::string byAddress = Output([&](TextOut& out) { summary.Print(out, ByKey()); });
  EXPECT_LT(byAddress.find("\n2:5020/1234.0"), byAddress.find("\n2:5020/1234.1"));
  EXPECT_LT(byAddress.find("\n2:5020/1234.1"), byAddress.find("\n2:5030/15.0"));
  EXPECT_LT(byAddress.find("\n2:5030/15.0"), byAddress.find("\nTotal"));
}

TEST(NodeSummary, EqualTrafficFallsBackToAddressOrder) {
  NodeSummary summary;
  // Four nodes with 20 bytes each, added in no order; the ties resolve to 3, 5, 9, 700, which is
  // the order of numbers and not of text.
  for (const int node : {9, 3, 700, 5}) {
    summary.Add(Rec{1, 1, static_cast<std::uint16_t>(node), 0, kNov9, 1, 10, 10, 0, 0, hfIncoming});
  }
  summary.Add(Rec{1, 1, 8, 0, kNov9, 1, 30, 0, 0, 0, hfIncoming});
  const std::string text = Output([&](TextOut& out) { summary.Print(out, Wide()); });
  std::vector<std::string> firstColumn;
  for (std::size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1)) {
    firstColumn.push_back(text.substr(at + 1, text.find(' ', at + 1) - at - 1));
  }
  EXPECT_EQ(firstColumn, (std::vector<std::string>{"1:1/8.0", "1:1/3.0", "1:1/5.0", "1:1/9.0",
                                                   "1:1/700.0", "Total"}));
}

TEST(DaySummary, DaysWithBarsQuietDaysAndFoldedRuns) {
  const std::int64_t nov1 = *ParseDate("2003-11-01") * kSecondsPerDay;
  // The longest bar, 40 marks, belongs to the 8000 bytes of November 1; November 2 has 2000 and
  // gets 10, and a single byte still gets one. Time online adds 60 + 30 + 3600 seconds to 1:01:30,
  // the negative duration counting as 0.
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
  PeriodSummary summary(Period::kDay);
  for (const Rec& r : records) summary.Add(r);
  EXPECT_EQ(Output([&](TextOut& out) { summary.Print(out, Wide()); }),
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
  PeriodSummary summary(Period::kDay);
  // The header and the total appear even for an empty summary, and the first column shrinks to the
  // width of Total.
  EXPECT_EQ(Output([&](TextOut& out) { summary.Print(out, Wide()); }),
            "Date   Day  Sessions  Received  Sent   Online  Traffic\n"
            "Total              0         0     0  0:00:00\n");
}

TEST(PeriodSummary, WeeksMonthsAndYears) {
  // Gives the seconds since 1970 for an offset into a day. The date must be one that parses, since
  // the result is dereferenced.
  const auto at = [](const char* date, std::int64_t second) {
    return *ParseDate(date) * kSecondsPerDay + second;
  };
  // December 29 shows how the periods differ: it counts in week 1 of 2004 together with January 1,
  // but in the month 2003-12 and the year 2003. The last record lies years later and leaves a long
  // gap to fold.
  const std::vector<Rec> records = {
      // Sunday and Monday: two ISO weeks; 2004-01-01 is in week 1 of 2004.
      {2, 5020, 1, 0, at("2003-11-09", 10), 60, 3000, 1000, 1, 1, hfIncoming | hfCompleted},
      {2, 5020, 1, 0, at("2003-11-10", 10), 30, 1000, 0, 0, 0, hfOutgoing},
      {2, 5020, 1, 0, at("2003-12-29", 0), 1, 10, 0, 0, 0, hfOutgoing},
      {2, 5020, 1, 0, at("2004-01-01", 0), 1, 10, 0, 0, 0, hfOutgoing},
      {2, 5020, 1, 0, at("2012-06-30", 0), 1, 10, 0, 0, 0, hfOutgoing},
  };
  struct Case {
    Period period;
    // Changes compare with the period before: 1000 bytes after 4000 are -75%. They are rounded, so
    // 10 bytes after 5000 show -100% though there was traffic. Six quiet weeks and seven quiet
    // years keep their rows, while 442 weeks and 100 months are folded into one line.
    std::string expected;
  };
  // Each against the one before: '-' where that one had nothing.
  const Case cases[] = {
      {Period::kWeek,
       "Week      From        Sessions  Change  Received  Sent  Change   Online  Traffic\n"
       "2003-W45  2003-11-03         1       -      3000  1000       -  0:01:00  "
       "########################################\n"
       "2003-W46  2003-11-10         1      0%      1000     0    -75%  0:00:30  ##########\n"
       "2003-W47  2003-11-17         0   -100%         0     0   -100%  0:00:00\n"
       "2003-W48  2003-11-24         0       -         0     0       -  0:00:00\n"
       "2003-W49  2003-12-01         0       -         0     0       -  0:00:00\n"
       "2003-W50  2003-12-08         0       -         0     0       -  0:00:00\n"
       "2003-W51  2003-12-15         0       -         0     0       -  0:00:00\n"
       "2003-W52  2003-12-22         0       -         0     0       -  0:00:00\n"
       "2004-W01  2003-12-29         2       -        20     0       -  0:00:02  #\n"
       "2004-W02 .. 2012-W25  no sessions for 442 weeks\n"
       "2012-W26  2012-06-25         1       -        10     0       -  0:00:01  #\n"
       "Total                        5              4030  1000          0:01:33\n"},
      {Period::kMonth,
       "Month    Sessions  Change  Received  Sent  Change   Online  Traffic\n"
       "2003-11         2       -      4000  1000       -  0:01:30  "
       "########################################\n"
       "2003-12         1    -50%        10     0   -100%  0:00:01  #\n"
       "2004-01         1      0%        10     0      0%  0:00:01  #\n"
       "2004-02 .. 2012-05  no sessions for 100 months\n"
       "2012-06         1       -        10     0       -  0:00:01  #\n"
       "Total           5              4030  1000          0:01:33\n"},
      {Period::kYear,
       "Year   Sessions  Change  Received  Sent  Change   Online  Traffic\n"
       "2003          3       -      4010  1000       -  0:01:31  "
       "########################################\n"
       "2004          1    -67%        10     0   -100%  0:00:01  #\n"
       "2005          0   -100%         0     0   -100%  0:00:00\n"
       "2006          0       -         0     0       -  0:00:00\n"
       "2007          0       -         0     0       -  0:00:00\n"
       "2008          0       -         0     0       -  0:00:00\n"
       "2009          0       -         0     0       -  0:00:00\n"
       "2010          0       -         0     0       -  0:00:00\n"
       "2011          0       -         0     0       -  0:00:00\n"
       "2012          1       -        10     0       -  0:00:01  #\n"
       "Total         5              4030  1000          0:01:33\n"},
  };
  for (const Case& c : cases) {
    PeriodSummary summary(c.period);
    for (const Rec& r : records) summary.Add(r);
    EXPECT_EQ(Output([&](TextOut& out) { summary.Print(out, Wide()); }), c.expected);
  }
}

// The default table keeps to 80 columns with the sizes shortened; the
// month under way is marked, and the data forms carry the changes and the
// mark as fields.
TEST(PeriodSummary, NarrowWithTheChangeAndThePeriodUnderWay) {
  PeriodSummary months(Period::kMonth);
  const std::int64_t dec = *ParseDate("2024-12-01") * kSecondsPerDay;
  const std::int64_t jan = *ParseDate("2025-01-01") * kSecondsPerDay;
  for (int i = 0; i < 40; ++i) {
    // 40 sessions of 900000000 bytes give 36000000000, or 33.5 GiB; one an hour, they all stay
    // within December 1 and 2.
    months.Add(Rec{2, 5020, 1, 0, static_cast<std::int32_t>(dec + i * 3600), 600, 900000000, 1, 0,
                   0, hfIncoming});
  }
  for (int i = 0; i < 10; ++i) {
    // A quarter of December's sessions gives -75%. The traffic, 20000000000 bytes against
    // 36000000040, gives -44%.
    months.Add(Rec{2, 5020, 1, 0, static_cast<std::int32_t>(jan + i * 3600), 600, 2000000000, 0, 0,
                   0, hfIncoming});
  }
  ViewOptions view;
  // A day in January makes that month the unfinished one, marked with * and a note in the table
  // and by Partial in the data forms.
  view.Today = *ParseDate("2025-01-05");
  // The columns before the bar take 52 characters, which leaves 28 for the longest bar; January's
  // is 28 * 20 / 36, shown as 16. The total of 52.2 GiB is rounded from the exact sum, not added
  // up from 33.5 and 18.6.
  const std::string text = Output([&](TextOut& out) { months.Print(out, view); });
  // The bar takes the room left to 80 columns.
  EXPECT_EQ(text,
            "Month     Sessions  Change  Received  Sent  Change  Traffic\n"
            "2024-12         40       -  33.5 GiB  40 B       -  " +
                std::string(28, '#') +
                "\n"
                "2025-01*        10    -75%  18.6 GiB   0 B    -44%  " +
                std::string(16, '#') +
                "\n"
                "Total           50          52.2 GiB  40 B\n"
                "* 2025-01 is under way: its figures are partial\n");
  view.Form = Format::kCsv;
  // CSV leaves the changes of the first period empty, gives exact byte counts and seconds, and has
  // no total row.
  EXPECT_EQ(Output([&](TextOut& out) { months.Print(out, view); }),
            "Month,Sessions,Incoming,Outgoing,Completed,Failed,PasswordProtected,BytesReceived,"
            "FilesReceived,BytesSent,FilesSent,OnlineSeconds,SessionsChange,TrafficChange,"
            "Partial\r\n"
            "2024-12,40,40,0,0,40,0,36000000000,0,40,0,24000,,,false\r\n"
            // A sign first has the ' that keeps a spreadsheet from a formula.
            "2025-01,10,10,0,0,10,0,20000000000,0,0,0,6000,'-75,'-44,true\r\n");
  view.Form = Format::kJson;
  const std::string json = Output([&](TextOut& out) { months.Print(out, view); });
  EXPECT_NE(json.find("\"SessionsChange\":null,\"TrafficChange\":null,\"Partial\":false}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"SessionsChange\":-75,\"TrafficChange\":-44,\"Partial\":true}"),
            std::string::npos)
      << json;
}

TEST(Views, SortTopHumanAndTheDataForms) {
  // Node 1 of net 5020 appears with points 0 and 3, so the groupings give different rows; node 7
  // of net 5030 has the most sessions and time but no traffic.
  const std::vector<Rec> records = {
      {2, 5020, 1, 0, kNov9, 10, 5000, 0, 0, 0, hfIncoming | hfCompleted},
      {2, 5020, 1, 3, kNov9 + 86400, 20, 100, 2000000, 0, 0, hfIncoming},
      {2, 5030, 7, 0, kNov9 + 2 * 86400, 30, 0, 0, 0, 0, hfOutgoing},
      {2, 5030, 7, 0, kNov9 + 2 * 86400, 40, 0, 0, 0, 0, hfOutgoing},
  };
  struct Case {
    const char* name;
    NodeSummary::Grouping grouping;
    ViewOptions view;
    std::string expected;
  };
  // Starts from Wide, so a case states only what it varies; a top of 0 sets no limit.
  const auto view = [](Format form, SortKey sort, std::size_t top, bool human) {
    ViewOptions v = Wide();
    v.Form = form;
    v.Sort = sort;
    v.Top = top;
    v.Human = human;
    return v;
  };
  // Top cuts rows, not sums: the total still covers 4 sessions, 5100 received bytes as 5.0 KiB and
  // 2005100 bytes in 100 seconds as 19.6 KiB/s. Human is set for the CSV case too, which keeps its
  // plain numbers. With points or nodes folded, the columns for them are gone.
  const Case cases[] = {
      {"most sessions, top 1, human", NodeSummary::Grouping::kAddress,
       view(Format::kTable, SortKey::kSessions, 1, true),
       "Address     Sessions  In  Out  Completed  Failed  Protected  Received  Files     Sent"
       "  Files   Online  Throughput\n"
       "2:5030/7.0         2   0    2          0       2          0       0 B      0      0 B"
       "      0  0:01:10       0 B/s\n"
       "Total              4   2    2          1       3          0   5.0 KiB      0  1.9 MiB"
       "      0  0:01:40  19.6 KiB/s\n"},
      {"points folded into their node, as CSV", NodeSummary::Grouping::kNode,
       view(Format::kCsv, SortKey::kKey, 0, true),
       "Address,Zone,Net,Node,Sessions,Incoming,Outgoing,Completed,Failed,PasswordProtected,"
       "BytesReceived,FilesReceived,BytesSent,FilesSent,OnlineSeconds\r\n"
       "2:5020/1,2,5020,1,2,2,0,1,1,0,5100,0,2000000,0,30\r\n"
       "2:5030/7,2,5030,7,2,0,2,0,2,0,0,0,0,0,70\r\n"},
      {"nets by received bytes, as JSON", NodeSummary::Grouping::kNet,
       view(Format::kJson, SortKey::kReceived, 0, false),
       "{\"Address\":\"2:5020\",\"Zone\":2,\"Net\":5020,\"Sessions\":2,\"Incoming\":2,"
       "\"Outgoing\":0,\"Completed\":1,\"Failed\":1,\"PasswordProtected\":0,"
       "\"BytesReceived\":5100,\"FilesReceived\":0,\"BytesSent\":2000000,\"FilesSent\":0,"
       "\"OnlineSeconds\":30}\n"
       "{\"Address\":\"2:5030\",\"Zone\":2,\"Net\":5030,\"Sessions\":2,\"Incoming\":0,"
       "\"Outgoing\":2,\"Completed\":0,\"Failed\":2,\"PasswordProtected\":0,"
       "\"BytesReceived\":0,\"FilesReceived\":0,\"BytesSent\":0,\"FilesSent\":0,"
       "\"OnlineSeconds\":70}\n"},
  };
  for (const Case& c : cases) {
    // The grouping is fixed at construction and the view only at Print, so another grouping needs
    // the records added again.
    NodeSummary summary(c.grouping);
    for (const Rec& r : records) summary.Add(r);
    EXPECT_EQ(Output([&](TextOut& out) { summary.Print(out, c.view); }), c.expected) << c.name;
  }

  // Out of time order and cut short, the days show no quiet days between.
  PeriodSummary days(Period::kDay);
  for (const Rec& r : records) days.Add(r);
  // Order by time online puts November 11 with 70 seconds before November 10 with 20; November 9
  // with 10 is cut but stays in the total.
  EXPECT_EQ(Output([&](TextOut& out) {
              days.Print(out, view(Format::kTable, SortKey::kOnline, 2, false));
            }),
            "Date        Day  Sessions  Received     Sent   Online  Traffic\n"
            "2003-11-11  Tue         2         0        0  0:01:10\n"
            "2003-11-10  Mon         1       100  2000000  0:00:20  "
            "########################################\n"
            "Total                   4      5100  2000000  0:01:40\n");
}

TEST(HourSummary, SessionsByStartAndOnlineTimeSpreadOverTheHours) {
  HourSummary hours;
  // 23:30 for two hours and a day: a day in every hour, then half an hour
  // in 23-24, a whole one in 00-01 and half an hour in 01-02.
  hours.Add(Rec{2, 5020, 1, 0, kNov9 + 23 * 3600 + 1800, 86400 + 7200, 100, 0, 0, 0, hfIncoming});
  // A negative duration keeps no hour busy, yet the session and its 10 bytes count in the hour it
  // started.
  hours.Add(Rec{2, 5020, 1, 0, kNov9 + 3600, -50, 10, 0, 0, 0, hfIncoming});
  const std::string text = Output([&](TextOut& out) { hours.Print(out, Wide()); });
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    lines.push_back(text.substr(at, text.find('\n', at) - at));
  }
  // A header, 24 hours and the total. ASSERT stops the test here on a mismatch, as the lines are
  // read by index below.
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "Hour   Sessions  Received  Sent            Busy  Load");
  // No session starts in this hour, but it is busy for one hour of the full day and one of the
  // rest. Its 2:00:00 are the longest, so 40 marks stand for two hours, 30 for 1:30:00 and 20 for
  // 1:00:00.
  EXPECT_EQ(lines[1], "00-01         0         0     0         2:00:00  " + std::string(40, '#'));
  EXPECT_EQ(lines[2], "01-02         1        10     0         1:30:00  " + std::string(30, '#'));
  EXPECT_EQ(lines[3], "02-03         0         0     0         1:00:00  " + std::string(20, '#'));
  EXPECT_EQ(lines[24], "23-24         1       100     0         1:30:00  " + std::string(30, '#'));
  EXPECT_EQ(lines[25], "Total         2       110     0  1 day 02:00:00");

  ViewOptions json;
  json.Form = Format::kJson;
  // For hours this key sorts by the busy time: hour 0 comes first with 7200 BusySeconds although
  // its OnlineSeconds, counted where a session starts, are 0.
  json.Sort = SortKey::kOnline;
  json.Top = 1;
  EXPECT_EQ(Output([&](TextOut& out) { hours.Print(out, json); }),
            "{\"Hour\":0,\"Sessions\":0,\"Incoming\":0,\"Outgoing\":0,\"Completed\":0,"
            "\"Failed\":0,\"PasswordProtected\":0,\"BytesReceived\":0,\"FilesReceived\":0,"
            "\"BytesSent\":0,\"FilesSent\":0,\"OnlineSeconds\":0,\"BusySeconds\":7200}\n");
}

}  // namespace
}  // namespace kelvostat
